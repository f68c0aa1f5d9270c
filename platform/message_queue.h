// The fixed ring of messages a backend holds for the game: what it posts to
// itself and the input of its desktop or script, oldest first. The SDL, web and
// headless backends use it.
#pragma once

#include "platform/platform.h"

const int MESSAGE_QUEUE_CAPACITY = 4096;

struct MessageQueue {
    PlatformMessage slots[MESSAGE_QUEUE_CAPACITY];
    int head;
    int length;
};

// A full queue drops the newest message, as a desktop's queue does when nobody reads it.
bool pushMessage(MessageQueue *queue, const PlatformMessage *message);
bool popMessage(MessageQueue *queue, PlatformMessage *message);
void clearMessages(MessageQueue *queue);
