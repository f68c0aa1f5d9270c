// Placeholder definitions until the module is written.
#include "render/backgrounds.h"

uint32_t starsPicture[640 * 460]{};
uint32_t wavesPicture[640 * 460]{};
char logoArt[32][33]{};
void generateBackgrounds() {}
void convertLogoArt() {}
void fillPlayfield() {}
void fillStoryPlayfield() {}
void drawStatusPanel() {}
