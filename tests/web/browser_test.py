#!/usr/bin/python3
# The web page in headless Chromium against orbels-sim: the canvas read back
# must be the headless runner's picture for the same seed (title screen, the
# opening story), a seed too long to be handed over whole or given twice must
# be refused with a word rather than read cut short or half, a key that brings
# the iconified game back must do only that, and so must the click that gives
# the keyboard to a page loaded in another window, the picture must be whole
# screen pixels per game pixel on scaled screens (met while the game draws
# nothing too), a key press must start a game whose ship moves, the wheel must be the
# game's, a notch towards the player moving the highlight down, but Ctrl and
# the wheel the browser's zoom, sound must start with the
# first key that lets it and no earlier (and keep nothing for later while the
# browser suspends it), settings must come from and go to local storage (at
# once, wherever they change, and once a full storage has room) and two tabs
# open at once must not undo each other's changes, the CONTROLS page must name
# the keys as the browser's keyboard layout labels them and the pads as
# absent, a start-up error and a missing part of the page must stay readable
# (a page opened from its file, which may fetch nothing, must say so too), a
# game that has ended must stop offering its keys, focus moving inside the
# page must not pause a game, and the page must log no error.
# CTest runs it after make web; the page is served from 127.0.0.1 only.
import argparse
import base64
import contextlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.keys import Keys

WIDTH, HEIGHT, FIELD_HEIGHT = 640, 512, 460
SEED = 4242
SETTINGS_SIZE = 14
DEFAULT_SETTINGS = bytes([6, 5, 1, 6, 7, 3, 1, 1, 2, 1, 0, 1, 1, 2])
# The byte that says whether the cursor is shown.
CURSOR_BYTE = 11
# Settings of a returning player: two players, deathmatch, very easy, stars.
STORED_SETTINGS = bytes([6, 5, 1, 6, 7, 3, 2, 0, 4, 1, 0, 1, 1, 1])
# Five players on the left and middle keyboards and the first two pads.
CONTROLS_SETTINGS = bytes([6, 0, 3, 6, 1, 7, 5, 1, 2, 1, 0, 1, 1, 2])
# A French layout's labels where they differ from the US ones, by page key name
# and by scan code: the browser's layout map stands in for the desktop's.
FRENCH_KEYS = [('KeyQ', 16, 'a'), ('KeyW', 17, 'z'), ('KeyA', 30, 'q'), ('KeyZ', 44, 'w'),
               ('Semicolon', 39, 'm')]
LAYOUT_STUB = '''
(function() {
  const map = new Map(%s);
  Object.defineProperty(navigator, 'keyboard', {configurable: true, value: {
    getLayoutMap: function() { return Promise.resolve(map); },
    addEventListener: function() {},
  }});
})();
'''

failures = []


def fail(text):
    failures.append(text)
    print('FAIL: ' + text, flush=True)


def decode_png(data):
    """Width, height, bytes per pixel and the pixels of an 8-bit RGB or RGBA PNG
    (orbels-sim writes RGB, the browser's screenshots RGBA)."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, width, height, step = 8, b'', 0, 0, 3
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, 'unexpected PNG format'
            step = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * step
    out = bytearray(stride * height)
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(step, stride):
                line[i] = (line[i] + line[i - step]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - step] if i >= step else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - step] if i >= step else 0
                b = prev[i]
                c = prev[i - step] if i >= step else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return width, height, step, bytes(out)


def read_png(path):
    """The RGB pixels of a picture of orbels-sim, as bytes."""
    width, height, step, pixels = decode_png(open(path, 'rb').read())
    assert (width, height, step) == (WIDTH, HEIGHT, 3), path
    return pixels


def differences(a, b, rows):
    """Pixels that differ in the given rows, and their bounding box."""
    count, box = 0, None
    for y in rows:
        start = y * WIDTH * 3
        if a[start:start + WIDTH * 3] == b[start:start + WIDTH * 3]:
            continue
        for x in range(WIDTH):
            i = start + 3 * x
            if a[i:i + 3] != b[i:i + 3]:
                count += 1
                box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y),
                                                        max(box[2], x), max(box[3], y))
    return count, box


# The pass count and the canvas in one script: the game cannot run in
# between. The page only gets to run the script while the game waits for its
# next frame, after the picture of the pass under way was shown and before
# the pass ends: so the canvas holds the picture of the pass after the count.
# (Counting pictures instead would not do: a collision shows one of its own.)
READ_CANVAS = '''
const canvas = document.getElementById('canvas');
const data = canvas.getContext('2d').getImageData(0, 0, 640, 512).data;
const rgb = new Uint8Array(640 * 512 * 3);
for (let i = 0, j = 0; i < data.length; i += 4, j += 3) {
  rgb[j] = data[i]; rgb[j + 1] = data[i + 1]; rgb[j + 2] = data[i + 2];
}
let text = '';
for (let i = 0; i < rgb.length; i += 32768)
  text += String.fromCharCode.apply(null, rgb.subarray(i, i + 32768));
return [window.orbelsPage.passes + 1, btoa(text)];
'''


def read_canvas(driver):
    """The pass whose picture the canvas shows, and the canvas's RGB pixels."""
    shown, text = driver.execute_script(READ_CANVAS)
    return shown, base64.b64decode(text)


class Sim:
    def __init__(self, program, scratch):
        self.program, self.scratch, self.runs = program, scratch, 0

    def shots(self, script, shots, settings=None, extra=()):
        """Runs orbels-sim on the seed; shots is a list of ('--shot' or '--shot-at', N)."""
        self.runs += 1
        folder = os.path.join(self.scratch, 'sim%d' % self.runs)
        os.makedirs(folder)
        if settings is not None:
            open(os.path.join(folder, 'Orbels.cfg'), 'wb').write(settings)
        script_path = os.path.join(folder, 'input.txt')
        open(script_path, 'w').write(script)
        args = [self.program, '--seed', str(SEED), '--dir', folder, '--input', script_path]
        args += list(extra)
        paths = []
        for option, at in shots:
            path = os.path.join(folder, 'shot%d.png' % len(paths))
            args += [option, '%d:%s' % (at, path)]
            paths.append(path)
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, timeout=120)
        return [read_png(p) for p in paths]


def wait_for(driver, condition, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = driver.execute_script(condition)
        if value:
            return value
        time.sleep(0.05)
    fail('timed out waiting for ' + what)
    return None


def press(driver, key, hold=0.1):
    ActionChains(driver).key_down(key).pause(hold).key_up(key).perform()


@contextlib.contextmanager
def page_script(driver, source):
    """Runs source at the start of every page loaded inside the block."""
    script = driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': source})
    try:
        yield
    finally:
        driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument', {'identifier': script['identifier']})


def is_yellow(pixels, i):
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    return r > 90 and g > 90 and b < r // 2 and abs(r - g) < 48


def find_ship(pixels):
    """Centre of player 1's yellow ship on the play field and its size in pixels.
    The ship is the densest yellow spot: its thrust and explosion particles are sparse."""
    cell = 16
    counts = {}
    yellow = []
    for y in range(FIELD_HEIGHT):
        row = y * WIDTH * 3
        for x in range(WIDTH):
            if is_yellow(pixels, row + 3 * x):
                yellow.append((x, y))
                key = (x // cell, y // cell)
                counts[key] = counts.get(key, 0) + 1
    if not counts:
        return None, None, 0
    cx, cy = max(counts, key=counts.get)
    cx, cy = cx * cell + cell / 2, cy * cell + cell / 2
    near = [(x, y) for x, y in yellow if abs(x - cx) < 24 and abs(y - cy) < 24]
    return sum(x for x, _ in near) / len(near), sum(y for _, y in near) / len(near), len(near)


# Reading the browser's log empties it: what a check read on the way is kept
# here, so the errors in it are still reported at the end.
read_log = []


def browser_log(driver):
    entries = driver.get_log('browser')
    read_log.extend(entries)
    return entries


def browser_errors(driver):
    errors = []
    for entry in read_log + driver.get_log('browser'):
        if entry.get('level') == 'SEVERE':
            errors.append(entry.get('message', ''))
    return errors


def no_errors_logged(driver):
    for error in browser_errors(driver):
        fail('the page logged an error: ' + error)


def title_matches(driver, sim, settings, label):
    """The title screen at the frame the page shows, against the same pass of orbels-sim."""
    wait_for(driver, 'return window.orbelsPage.passes >= 60', 30, label + ' title frames')
    shown, pixels = read_canvas(driver)
    (expected,) = sim.shots('', [('--shot', shown)], settings, ['--frames', str(shown + 1)])
    count, box = differences(pixels, expected, range(HEIGHT))
    if count:
        fail('%s: title pass %d differs from orbels-sim in %d pixels, within %s' % (label, shown, count, box))
    else:
        print('%s: title pass %d equals orbels-sim pixel for pixel' % (label, shown), flush=True)
    return shown


def first_visit(driver, url, sim):
    driver.get(url + '?seed=%d' % SEED)
    title_matches(driver, sim, None, 'first visit')

    # Enter (released) starts a game, whose first level opens with a story screen.
    press(driver, Keys.ENTER)
    (story,) = sim.shots('1000 key down enter\n1100 key up enter\n', [('--shot-at', 1600)], None,
                         ['--until', '2000'])
    deadline = time.time() + 10
    best = None
    while time.time() < deadline:
        _, pixels = read_canvas(driver)
        count, box = differences(pixels, story, range(FIELD_HEIGHT))
        if count == 0:
            break
        best = (count, box)
        time.sleep(0.1)
    else:
        fail('the opening story screen never equalled orbels-sim (last: %d pixels within %s)' % best)
    if best is None or count == 0:
        print('opening story screen equals orbels-sim pixel for pixel', flush=True)

    # Any key leaves the story; the sector banner holds one second, then the game runs.
    press(driver, Keys.SPACE)
    time.sleep(2.0)
    _, before = read_canvas(driver)
    x0, y0, n0 = find_ship(before)
    if n0 < 80:
        fail('no ship on the field after the story (%d yellow pixels together)' % n0)
    else:
        # Player 1 steers with the cursor block: towards the middle, away from the walls.
        key, sign = (Keys.ARROW_LEFT, -1) if x0 > WIDTH / 2 else (Keys.ARROW_RIGHT, 1)
        ActionChains(driver).key_down(key).pause(0.8).key_up(key).perform()
        _, after = read_canvas(driver)
        x1, y1, n1 = find_ship(after)
        if n1 < 80:
            fail('the ship is gone after steering (%d yellow pixels together)' % n1)
        elif (x1 - x0) * sign < 30:
            fail('the ship did not move %s: from x %.0f to %.0f' % ('left' if sign < 0 else 'right', x0, x1))
        else:
            print('the ship moved from x %.0f to %.0f (%d and %d of its yellow pixels seen)' % (x0, x1, n0, n1), flush=True)

    # Esc back to the menu, Esc again ends the game, which keeps its settings.
    press(driver, Keys.ESCAPE)
    time.sleep(0.5)
    press(driver, Keys.ESCAPE)
    ended = wait_for(driver, 'return window.orbelsPage.ended !== null', 10, 'the game to end')
    code = driver.execute_script('return window.orbelsPage.ended')
    if ended and code != 0:
        fail('the game ended with code %r' % code)
    ended_without_hint(driver, 'after Esc in the menu')
    stored = driver.execute_script("return window.localStorage.getItem('orbels:Orbels.cfg')")
    if stored != DEFAULT_SETTINGS.hex():
        fail('local storage holds %r, not the default settings %s' % (stored, DEFAULT_SETTINGS.hex()))


def ended_without_hint(driver, label):
    """A game that has ended hears no key: the bar must not go on promising
    sound with the first key and fullscreen with Alt+Enter."""
    hint = driver.execute_script("return document.getElementById('hint').textContent")
    if hint:
        fail('%s the game has ended but the bar still says %r' % (label, hint))


# Seeds the page must refuse with a word rather than play a game of some
# other number: sixty-three zeros and a 7 read cut short are 0, and of two
# seeds the page's address would read the first, orbels-sim the last.
# (the address's query, what the page must say)
SEED_REFUSALS = [
    ('?seed=' + '0' * 63 + '7', 'seed of 64 characters is too long'),
    ('?seed=%d&seed=7' % SEED, 'gives the seed 2 times'),
]


def seeds_refused(driver, url):
    for query, said in SEED_REFUSALS:
        label = query if len(query) < 24 else query[:20] + '...'
        driver.get(url + query)
        wait_for(driver, 'return window.orbelsPage.passes >= 5', 30, label + ': title frames')
        if not [e['message'] for e in browser_log(driver) if said in e.get('message', '')]:
            fail('%s was taken without a word (expected %r)' % (label, said))
        else:
            print('%s is refused with a message' % label, flush=True)


def returning_visit(driver, url, sim):
    """Settings stored by an earlier visit shape the next one, as Orbels.cfg does."""
    driver.execute_script("window.localStorage.setItem('orbels:Orbels.cfg', arguments[0])",
                          STORED_SETTINGS.hex())
    driver.get(url + '?seed=%d' % SEED)
    title_matches(driver, sim, STORED_SETTINGS, 'stored settings')

    # Ctrl+F12 iconifies: without a tray the page says so and the game waits;
    # the next key brings it back.
    ActionChains(driver).key_down(Keys.CONTROL).key_down(Keys.F12).pause(0.1).key_up(Keys.F12) \
        .key_up(Keys.CONTROL).perform()
    time.sleep(0.5)
    notice = driver.execute_script("return document.getElementById('notice').textContent")
    frames = driver.execute_script('return window.orbelsPage.passes')
    time.sleep(0.5)
    still = driver.execute_script('return window.orbelsPage.passes')
    if 'iconified' not in notice or still != frames:
        fail('Ctrl+F12 did not iconify: notice %r, %d frames then %d' % (notice, frames, still))
    press(driver, Keys.SPACE)
    time.sleep(0.5)
    notice = driver.execute_script("return document.getElementById('notice').style.display")
    after = driver.execute_script('return window.orbelsPage.passes')
    if notice != 'none' or after <= still:
        fail('a key did not bring the iconified game back (notice %r, frames %d then %d)' % (notice, still, after))
    else:
        print('Ctrl+F12 iconified the game and a key brought it back', flush=True)


def stored_setting(driver, index):
    text = driver.execute_script("return window.localStorage.getItem('orbels:Orbels.cfg')") or ''
    return int(text[2 * index:2 * index + 2], 16) if len(text) == 2 * SETTINGS_SIZE else None


def enter_game(driver):
    """Enter starts a game, any key leaves its opening story; the banner holds a second."""
    press(driver, Keys.ENTER)
    time.sleep(0.5)
    press(driver, Keys.SPACE)
    time.sleep(1.5)


# The key that brings an iconified game back only brings it back, as the
# desktop's tray does; in the menu each of these would otherwise act.
# (key, what it would do)
RESTORING_KEYS = [
    (Keys.ENTER, 'start a game'),
    ('p', 'pause'),
    (Keys.ESCAPE, 'end the game'),
]


def iconify(driver):
    ActionChains(driver).key_down(Keys.CONTROL).key_down(Keys.F12).pause(0.1).key_up(Keys.F12) \
        .key_up(Keys.CONTROL).perform()
    time.sleep(0.5)


def restoring_keys(driver, url):
    for key, action in RESTORING_KEYS:
        driver.get(url + '?seed=%d' % SEED)
        wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, 'restoring keys title frames')
        iconify(driver)
        press(driver, key, hold=0.2)
        time.sleep(0.5)
        before = driver.execute_script('return window.orbelsPage.passes')
        time.sleep(0.5)
        after = driver.execute_script('return window.orbelsPage.passes')
        shown = driver.execute_script("return document.getElementById('notice').style.display")
        ended = driver.execute_script('return window.orbelsPage.ended')
        if ended is not None or shown != 'none' or after <= before:
            fail('the key that brought the game back went on to %s (ended %r, notice %r, frames %d then %d)'
                 % (action, ended, shown, before, after))
        else:
            print('the key that would %s only brought the game back' % action, flush=True)
        # A new press is the game's again: Esc in the menu ends it.
        if key == Keys.ESCAPE and ended is None:
            press(driver, Keys.ESCAPE)
            if wait_for(driver, 'return window.orbelsPage.ended !== null', 10, 'the next Esc to end the game'):
                print('the next Esc ended the game', flush=True)


# A page loaded in a window that is not the active one (the player went to
# another window meanwhile) starts without the keyboard, and the click that
# brings the window back does only that, as on the desktop; a click in a
# window that has the keyboard is the menu's and runs its highlighted entry.
# (what, whether the window has the keyboard at the start, whether the click acts)
ACTIVATING_CLICK_CASES = [
    ('a page loaded in another window than the active one', False, False),
    ('a page loaded in the active window', True, True),
]
# A page loaded in another window: no focus then, and none until the click
# that brings its window back (a browser may give a page focus of its own
# once it has loaded, which would make this the other case).
NO_FOCUS_AT_START = '''
document.hasFocus = function() { return false; };
window.addEventListener('focus', function(event) {
  if (!window.focusGiven) event.stopImmediatePropagation();
}, true);
'''


def activating_click(driver, url):
    for label, focused, acts in ACTIVATING_CLICK_CASES:
        with page_script(driver, '' if focused else NO_FOCUS_AT_START):
            driver.get(url + '?seed=%d' % SEED)
            wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, label + ': title frames')
            # The window gets the keyboard back from the click itself, at its
            # press, as a browser gives it: sent from here instead, a slow
            # machine could put more than the page's quarter second between
            # the two, and the click would count as one in the focused page.
            ActionChains(driver).move_to_element(driver.find_element('id', 'canvas')).perform()
            driver.execute_script("document.addEventListener('mousedown', function() { window.focusGiven = true;"
                                  " window.dispatchEvent(new FocusEvent('focus')); }, {capture: true, once: true})")
            # Held for a few frames, so the menu sees the button down.
            ActionChains(driver).click_and_hold().pause(0.2).release().perform()
            time.sleep(0.5)
            before = driver.execute_script('return window.orbelsPage.passes')
            time.sleep(0.5)
            after = driver.execute_script('return window.orbelsPage.passes')
            ended = driver.execute_script('return window.orbelsPage.ended')
            acted = ended is not None or after == before
            if acted != acts:
                fail('%s: the click %s (passes %d then %d, ended %r)'
                     % (label, 'acted in the menu' if acted else 'did nothing', before, after, ended))
            else:
                print('%s: the click %s' % (label, 'ran the menu\'s entry' if acts else 'only brought it back'),
                      flush=True)


# Where Ctrl+X (cursor shown or hidden, a stored setting) is pressed, and how
# the page gets there: a tab may be closed at any moment, so the change must be
# in local storage at once wherever the game is, a paused game too.
CURSOR_CASES = [
    ('in the menu', []),
    ('in a paused game', [enter_game, lambda driver: press(driver, 'p')]),
]


def settings_kept_at_once(driver, url):
    for label, steps in CURSOR_CASES:
        driver.execute_script("window.localStorage.setItem('orbels:Orbels.cfg', arguments[0])",
                              DEFAULT_SETTINGS.hex())
        driver.get(url + '?seed=%d' % SEED)
        wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, label + ': title frames')
        for step in steps:
            step(driver)
        time.sleep(0.3)
        ActionChains(driver).key_down(Keys.CONTROL).key_down('x').pause(0.1).key_up('x') \
            .key_up(Keys.CONTROL).perform()
        deadline = time.time() + 2
        while time.time() < deadline and stored_setting(driver, CURSOR_BYTE) != 0:
            time.sleep(0.05)
        stored = stored_setting(driver, CURSOR_BYTE)
        if stored != 0:
            fail('Ctrl+X %s hid the cursor but local storage still says %r' % (label, stored))
        else:
            print('Ctrl+X %s reached local storage at once' % label, flush=True)


# Local storage that refuses to store (full: other pages of the same origin
# may have filled it) until it has room again.
STORAGE_FULL = '''
(function() {
  const setItem = Storage.prototype.setItem;
  window.storageFull = true;
  Storage.prototype.setItem = function() {
    if (window.storageFull) throw new DOMException('full', 'QuotaExceededError');
    return setItem.apply(this, arguments);
  };
})();
'''


def settings_kept_once_storage_has_room(driver, url):
    """A change the full storage refused is kept as soon as it has room, not
    left to the next change or the game's end, which a closed tab never has."""
    driver.execute_script("window.localStorage.setItem('orbels:Orbels.cfg', arguments[0])", DEFAULT_SETTINGS.hex())
    with page_script(driver, STORAGE_FULL):
        driver.get(url + '?seed=%d' % SEED)
        wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, 'full storage: title frames')
        ActionChains(driver).key_down(Keys.CONTROL).key_down('x').pause(0.1).key_up('x') \
            .key_up(Keys.CONTROL).perform()
        time.sleep(0.5)
        refused = stored_setting(driver, CURSOR_BYTE)
        driver.execute_script('window.storageFull = false')
        deadline = time.time() + 2
        while time.time() < deadline and stored_setting(driver, CURSOR_BYTE) != 0:
            time.sleep(0.05)
        stored = stored_setting(driver, CURSOR_BYTE)
        if refused != 1 or stored != 0:
            fail('Ctrl+X with the storage full: it holds %r, and %r once it has room' % (refused, stored))
        else:
            print('a setting the full storage refused is kept once it has room', flush=True)


def ctrl_key(driver, key):
    ActionChains(driver).key_down(Keys.CONTROL).key_down(key).pause(0.1).key_up(key) \
        .key_up(Keys.CONTROL).perform()


# The byte that says whether the sound is on.
SOUND_BYTE = 9
# Two tabs of the page at once, each with the settings as they were when it
# opened: the first hides the cursor, then the second does what the case
# says and ends. Neither may undo the other's change; a tab that changed
# nothing must not, at its end, either.
# (what the second tab does, its keys before Esc, the stored bytes then as (byte, value))
TWO_TAB_CASES = [
    ('changes nothing', [], [(CURSOR_BYTE, 0), (SOUND_BYTE, 1)]),
    ('switches the sound off', [lambda driver: ctrl_key(driver, 's')], [(CURSOR_BYTE, 0), (SOUND_BYTE, 0)]),
]


def two_tabs_keep_both(driver, url):
    first = driver.current_window_handle
    for label, steps, expected in TWO_TAB_CASES:
        driver.execute_script("window.localStorage.setItem('orbels:Orbels.cfg', arguments[0])",
                              DEFAULT_SETTINGS.hex())
        driver.get(url + '?seed=%d' % SEED)
        wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, 'two tabs, the first: title frames')
        driver.switch_to.new_window('tab')
        second = driver.current_window_handle
        try:
            driver.get(url + '?seed=%d' % SEED)
            wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, 'two tabs, the second: title frames')
            driver.switch_to.window(first)
            ctrl_key(driver, 'x')
            deadline = time.time() + 2
            while time.time() < deadline and stored_setting(driver, CURSOR_BYTE) != 0:
                time.sleep(0.05)
            driver.switch_to.window(second)
            for step in steps:
                step(driver)
                time.sleep(0.3)
            press(driver, Keys.ESCAPE)
            wait_for(driver, 'return window.orbelsPage.ended !== null', 10, 'the second tab to end')
            stored = [(index, stored_setting(driver, index)) for index, _ in expected]
            if stored != expected:
                fail('the second tab %s and ends: local storage holds %r, not %r' % (label, stored, expected))
            else:
                print('the second tab %s and ends: both tabs\' changes are kept' % label, flush=True)
        finally:
            browser_log(driver)
            driver.close()
            driver.switch_to.window(first)


def click_fullscreen_button(driver):
    ActionChains(driver).click(driver.find_element('id', 'fullscreen')).perform()


# Focus that moves inside the page (the Fullscreen button takes it and gives
# it up again) is no loss of the keyboard: a running game must go on. The
# window's own blur, which a switch to another window brings, pauses it.
# (what happens, how, whether the game pauses)
FOCUS_CASES = [
    ('the Fullscreen button clicked twice', lambda driver: [click_fullscreen_button(driver) for _ in range(2)],
     False),
    ('the window losing the keyboard', lambda driver: driver.execute_script(
        "window.dispatchEvent(new FocusEvent('blur'));"), True),
]


def focus_in_a_running_game(driver, url):
    for label, action, pauses in FOCUS_CASES:
        driver.get(url + '?seed=%d' % SEED)
        wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, label + ': title frames')
        enter_game(driver)
        action(driver)
        time.sleep(0.5)
        before = driver.execute_script('return window.orbelsPage.passes')
        time.sleep(0.5)
        after = driver.execute_script('return window.orbelsPage.passes')
        if (after == before) != pauses:
            fail('%s: the game %s (passes %d then %d)'
                 % (label, 'went on' if pauses else 'paused', before, after))
        else:
            print('%s: the game %s' % (label, 'paused' if pauses else 'went on'), flush=True)
    if driver.execute_script('return !!document.fullscreenElement'):
        driver.execute_script('document.exitFullscreen()')


# Screens whose pixels are no whole number of CSS pixels (a desktop scale of
# 125% or 150%, a page zoom of 110%): the picture must still be whole screen
# pixels per game pixel, as large as fits, every one the same size.
# (device pixels per CSS pixel, window width and height in CSS pixels, screen pixels per game pixel)
SCALE_CASES = [
    (1.25, 1000, 800, 1),
    (1.5, 1000, 800, 2),
    (1.1, 1000, 800, 1),
]


# Each case is also met by a page opened at 1 screen pixel per CSS pixel whose
# window then moves to the scaled screen, which resizes nothing: while the
# title runs, and while it is held still, when no picture comes to show it.
# (how the page meets the scale, whether it moves, whether P comes first)
SCALE_WAYS = [
    ('at', False, False),
    ('moved to', True, False),
    ('held still and moved to', True, True),
]


def sharp_on_scaled_screens(driver, url):
    cases = [case + way for way in SCALE_WAYS for case in SCALE_CASES]
    for ratio, width, height, expected, way, moved, held in cases:
        label = '%s %g screen pixels per CSS pixel in %dx%d' % (way, ratio, width, height)
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': 1 if moved else ratio, 'mobile': False})
        driver.get(url + '?seed=%d' % SEED)
        wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, label + ': title frames')
        # P holds the title still, so the screen and the canvas show the same picture.
        if held:
            press(driver, 'p')
        if moved:
            driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                'width': width, 'height': height, 'deviceScaleFactor': ratio, 'mobile': False})
        if not held:
            press(driver, 'p')
        time.sleep(1.0 if held else 0.3)
        box = driver.execute_script(
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "return [devicePixelRatio, r.left, r.top, r.width];")
        scale = box[3] * box[0] / WIDTH
        if abs(scale - expected) > 0.01:
            fail('%s the picture is %.3f screen pixels per game pixel, not %d' % (label, scale, expected))
            continue
        _, canvas = read_canvas(driver)
        shot = driver.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png'})
        shot_width, shot_height, step, screen = decode_png(base64.b64decode(shot['data']))
        left, top = round(box[1] * box[0]), round(box[2] * box[0])
        # Each game pixel a square of expected screen pixels; the layout's
        # rounding may cost the outermost row or column, so those are not asked.
        wrong, seen = 0, 0
        for y in range(1, FIELD_HEIGHT, 3):
            for x in range(1, WIDTH - 1, 3):
                i = 3 * (y * WIDTH + x)
                for dy in range(expected):
                    for dx in range(expected):
                        sx, sy = left + x * expected + dx, top + y * expected + dy
                        if 0 <= sx < shot_width and 0 <= sy < shot_height:
                            j = step * (sy * shot_width + sx)
                            seen += 1
                            wrong += screen[j:j + 3] != canvas[i:i + 3]
        if wrong or not seen:
            fail('%s %d of %d screen pixels are not their game pixel' % (label, wrong, seen))
        else:
            print('%s every game pixel is %d by %d screen pixels' % (label, expected, expected), flush=True)
    driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


# The wheel over the picture is the game's (the menu's highlight), but with
# Ctrl (and a trackpad's pinch, which comes as such) it zooms the page, as
# the browser's other Ctrl shortcuts stay the browser's.
# (what, Ctrl held, whether the page keeps the wheel from the browser)
WHEEL_CASES = [
    ('the wheel', False, True),
    ('Ctrl and the wheel', True, False),
]


def wheel_over_canvas(driver, url):
    driver.get(url + '?seed=%d' % SEED)
    wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, 'wheel visit title frames')
    # Seen after the canvas's own handler, as the browser sees it.
    driver.execute_script("window.wheelsSeen = [];"
                          "window.addEventListener('wheel', e => window.wheelsSeen.push(e.defaultPrevented));")
    canvas = driver.find_element('id', 'canvas')
    for label, ctrl, kept in WHEEL_CASES:
        actions = ActionChains(driver)
        if ctrl:
            actions.key_down(Keys.CONTROL)
        actions.scroll_from_origin(ScrollOrigin.from_element(canvas), 0, 100)
        if ctrl:
            actions.key_up(Keys.CONTROL)
        actions.perform()
        time.sleep(0.2)
        seen = driver.execute_script('return window.wheelsSeen.splice(0)')
        if not seen or any(prevented != kept for prevented in seen):
            fail('%s over the canvas: the page %s it from the browser (%r)'
                 % (label, 'did not keep' if kept else 'kept', seen))
        else:
            print('%s over the canvas is %s' % (label, 'the game\'s' if kept else 'the browser\'s'), flush=True)



def wheel_moves_the_highlight(driver, url, sim):
    """A notch towards the player moves the menu's highlight down, as orbels-sim's wheel -1 does."""
    # The settings of the visits before would change the menu.
    driver.execute_script("window.localStorage.setItem('orbels:Orbels.cfg', arguments[0])", DEFAULT_SETTINGS.hex())
    driver.get(url + '?seed=%d' % SEED)
    wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, 'wheel highlight title frames')
    canvas = driver.find_element('id', 'canvas')
    ActionChains(driver).scroll_from_origin(ScrollOrigin.from_element(canvas), 0, 100).perform()
    time.sleep(0.5)
    shown, pixels = read_canvas(driver)
    # The notch came between the 30th pass and the one shown; the title
    # shows nothing of when, only where the highlight is.
    (expected,) = sim.shots('%d wheel -1\n' % (40 * (shown - 5)), [('--shot', shown)], DEFAULT_SETTINGS,
                            ['--frames', str(shown + 1)])
    count, box = differences(pixels, expected, range(HEIGHT))
    if count:
        fail('a wheel notch towards the player: title pass %d differs from orbels-sim\'s wheel -1 in %d pixels, '
             'within %s' % (shown, count, box))
    else:
        print('a wheel notch towards the player moves the highlight as orbels-sim\'s wheel -1 does', flush=True)

# Counts the sounds the page starts on an audio context that is not running:
# browsers keep those and play them all at once when the context may start.
AUDIO_PROBE = '''
window.audioProbe = {contexts: [], held: 0};
(function() {
  const Context = window.AudioContext;
  window.AudioContext = function() {
    const context = new Context();
    window.audioProbe.contexts.push(context);
    const make = context.createBufferSource.bind(context);
    context.createBufferSource = function() {
      const source = make();
      const start = source.start.bind(source);
      source.start = function() {
        if (context.state !== 'running') window.audioProbe.held++;
        return start.apply(null, arguments);
      };
      return source;
    };
    return context;
  };
  window.AudioContext.prototype = Context.prototype;
})();
'''
# First keys that let no page start its sound: the title's sounds meanwhile
# must stay silent, and the next key must start the sound.
SILENT_FIRST_KEYS = [(Keys.SHIFT, 'Shift'), (Keys.CONTROL, 'Ctrl'), (Keys.ALT, 'Alt')]


def sound_after_silent_first_key(driver, url):
    with page_script(driver, AUDIO_PROBE):
        for key, label in SILENT_FIRST_KEYS:
            driver.get(url + '?seed=%d' % SEED)
            wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, label + ' first: title frames')
            press(driver, key)
            # The title's creatures hit each other and the walls meanwhile.
            time.sleep(2)
            press(driver, Keys.ARROW_DOWN)
            time.sleep(0.5)
            states, held = driver.execute_script(
                'return [window.audioProbe.contexts.map(c => c.state), window.audioProbe.held]')
            if held or states != ['running']:
                fail('%s first: %d sounds held for later, audio contexts %r' % (label, held, states))
            else:
                print('%s first: the title stayed silent and the next key started the sound' % label, flush=True)


def sound_after_suspend(driver, url):
    """A running context the browser suspends (as a hidden tab's may be) must
    not keep the title's sounds for later; the next key runs it again."""
    with page_script(driver, AUDIO_PROBE):
        driver.get(url + '?seed=%d' % SEED)
        wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, 'suspended sound: title frames')
        press(driver, Keys.ARROW_DOWN)
        time.sleep(0.5)
        driver.execute_script('window.audioProbe.held = 0; window.audioProbe.contexts[0].suspend()')
        # The title's creatures hit each other and the walls meanwhile.
        time.sleep(3)
        held = driver.execute_script('return window.audioProbe.held')
        press(driver, Keys.ARROW_DOWN)
        time.sleep(0.5)
        states = driver.execute_script('return window.audioProbe.contexts.map(c => c.state)')
        if held or states != ['running']:
            fail('a suspended context: %d sounds held for later, audio contexts %r after a key' % (held, states))
        else:
            print('a suspended context kept no sounds for later and the next key ran it again', flush=True)


# Counts the page's yields, the messages it posts itself to run again at once:
# a loop of them is a busy wait, which timers clamped to a few milliseconds
# would not be.
YIELD_PROBE = '''
(function() {
  const post = MessagePort.prototype.postMessage;
  window.yieldsPosted = 0;
  MessagePort.prototype.postMessage = function() {
    window.yieldsPosted++;
    return post.apply(this, arguments);
  };
})();
'''
# Screens that wait for the player, still: they may look at the pads every
# few milliseconds but must not keep the page busy meanwhile.
# (what, how the page gets there from the title)
IDLE_CASES = [
    ('the opening story', lambda driver: press(driver, Keys.ENTER)),
    ('a paused game', lambda driver: [enter_game(driver), press(driver, 'p')]),
]


def idle_screens_rest(driver, url):
    with page_script(driver, YIELD_PROBE):
        for label, steps in IDLE_CASES:
            driver.get(url + '?seed=%d' % SEED)
            wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, label + ': title frames')
            steps(driver)
            time.sleep(0.5)
            before = driver.execute_script('return window.yieldsPosted')
            time.sleep(1)
            yields = driver.execute_script('return window.yieldsPosted') - before
            if yields > 20:
                fail('%s kept the page busy: %d yields in a second' % (label, yields))
            else:
                print('%s let the page rest (%d yields in a second)' % (label, yields), flush=True)


# A page whose canvas is taken away before the game starts (by an extension, say):
# the game's own error must stay on the page beside the notice that it ended.
NO_CANVAS = "document.addEventListener('DOMContentLoaded', function() {" \
    " document.getElementById('canvas').id = 'taken'; });"


def startup_error_shown(driver, url):
    with page_script(driver, NO_CANVAS):
        driver.get(url + '?seed=%d' % SEED)
        wait_for(driver, 'return window.orbelsPage.ended !== null', 30, 'the game without its canvas to end')
        code = driver.execute_script('return window.orbelsPage.ended')
        text = driver.execute_script("return document.getElementById('notice').textContent")
        if code != 1 or 'Window registration failed!' not in text or 'Reload the page' not in text:
            fail('without its canvas the game ended with %r and the page says %r' % (code, text))
        else:
            print('without its canvas the page shows the game\'s error and that it ended', flush=True)
        ended_without_hint(driver, 'without its canvas')


# A part of the page that never arrives (gone from the server, blocked on the
# way), or a page opened from a file, which browsers let fetch nothing: the
# page must say that the game cannot run, not "Loading" for ever.
# (what, the file held back or None for the page opened from its file, what the notice must say)
# The page opened from its file comes first: the visits after this one set
# the local storage of the page they are on, which must be the served one's.
MISSING_FILE_CASES = [
    ('opened from a file', None, 'opened from a file may not fetch the game'),
    ('without orbels.js', 'orbels.js', 'Orbels could not be loaded'),
    ('without orbels.wasm', 'orbels.wasm', 'Orbels could not be loaded'),
]


def missing_file_shown(driver, url, site):
    # The failed loads below are logged as errors, as they should be: what the
    # visits before logged is judged first.
    no_errors_logged(driver)
    driver.execute_cdp_cmd('Network.enable', {})
    try:
        for label, name, said in MISSING_FILE_CASES:
            driver.execute_cdp_cmd('Network.setBlockedURLs', {'urls': ['*/' + name] if name else []})
            if name:
                driver.get(url + '?seed=%d' % SEED)
            else:
                driver.get('file://%s/orbels.html?seed=%d' % (os.path.abspath(site), SEED))
            shown = wait_for(driver, "return document.getElementById('notice').style.display === 'block'", 10,
                             'the notice %s' % label)
            text = driver.execute_script("return document.getElementById('notice').textContent")
            hint = driver.execute_script("return document.getElementById('hint').textContent")
            if not shown or said not in text or 'Loading' in hint:
                fail('%s the page says %r, its hint %r' % (label, text, hint))
            else:
                print('%s the page says that the game cannot run' % label, flush=True)
    finally:
        driver.execute_cdp_cmd('Network.setBlockedURLs', {'urls': []})
        driver.execute_cdp_cmd('Network.disable', {})
    driver.get_log('browser')


def layout_visit(driver, url, sim):
    """The CONTROLS page under a French layout map: the keys carry its labels
    and the pads, which headless Chromium has none of, show as not connected,
    as orbels-sim shows them given the same labels and no pads."""
    pairs = [[name, label] for name, _, label in FRENCH_KEYS]
    driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': LAYOUT_STUB % repr(pairs)})
    driver.execute_script("window.localStorage.setItem('orbels:Orbels.cfg', arguments[0])",
                          CONTROLS_SETTINGS.hex())
    driver.get(url + '?seed=%d' % SEED)
    wait_for(driver, 'return window.orbelsPage.passes >= 30', 30, 'layout visit title frames')
    # Down to CONTROLS, then Enter: each held so the menu sees it.
    for key in (Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ENTER):
        press(driver, key)
        time.sleep(0.2)
    script = '100 joy 0 disconnect\n100 joy 1 disconnect\n'
    for n, key in enumerate(['down', 'down', 'down', 'enter']):
        script += '%d key down %s\n%d key up %s\n' % (1000 + 300 * n, key, 1100 + 300 * n, key)
    names = []
    for _, code, label in FRENCH_KEYS:
        names += ['--key-name', '%d=%s' % (code, label)]
    (expected,) = sim.shots(script, [('--shot-at', 3000)], CONTROLS_SETTINGS, ['--until', '3500'] + names)
    deadline = time.time() + 10
    count, box = None, None
    while time.time() < deadline:
        _, pixels = read_canvas(driver)
        count, box = differences(pixels, expected, range(FIELD_HEIGHT))
        if count == 0:
            break
        time.sleep(0.1)
    if count:
        fail('the CONTROLS page under a French layout never equalled orbels-sim (last: %d pixels within %s)'
             % (count, box))
    else:
        print('CONTROLS page with the layout\'s key labels and absent pads equals orbels-sim', flush=True)


# The server run off its usual path must say what is wrong and fail, never
# end in a traceback. (its arguments, what it must say)
def server_refusals(server, site):
    cases = [
        ([site, '--port', '70000'], 'is no port'),
        ([site, '--port', '-1'], 'is no port'),
        ([site, '--port', 'eighty'], "'eighty'"),
        ([os.path.join(site, 'missing'), '--port', '0'], 'run make web first'),
    ]
    for args, said in cases:
        label = ' '.join(args).replace(site, 'SITE')
        run = subprocess.run(['/usr/bin/python3', server] + args, capture_output=True, text=True, timeout=30)
        if run.returncode == 0 or said not in run.stderr or 'Traceback' in run.stderr:
            fail('serve-web %s: exit %d, %r' % (label, run.returncode, run.stderr[-300:]))
        else:
            print('serve-web %s fails saying %r' % (label, said), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--sim', required=True)
    parser.add_argument('--server', required=True)
    options = parser.parse_args()
    for name in ('orbels.html', 'orbels.js', 'orbels.wasm'):
        if not os.path.isfile(os.path.join(options.site, name)):
            print('%s/%s is missing: make web builds the page' % (options.site, name))
            return 1

    server_refusals(options.server, options.site)
    server = subprocess.Popen(['/usr/bin/python3', options.server, options.site, '--port', '0', '--quiet'],
                              stdout=subprocess.PIPE, text=True)
    driver = None
    # Removed only after the browser has quit: Chromium writes its profile as
    # it goes, so a folder removed under it comes back and stays in /tmp.
    scratch = tempfile.mkdtemp(prefix='orbels-web-')
    try:
        line = server.stdout.readline()
        url = line.split(' at ', 1)[1].split(' ', 1)[0] if ' at ' in line else None
        if not url or not url.startswith('http://127.0.0.1:'):
            print('the server did not start: %r' % line)
            return 1
        chrome = webdriver.ChromeOptions()
        chrome.binary_location = '/usr/bin/chromium'
        for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                         '--window-size=900,700', '--user-data-dir=' + os.path.join(scratch, 'profile'),
                         '--mute-audio'):
            chrome.add_argument(argument)
        chrome.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=chrome)
        sim = Sim(options.sim, scratch)
        first_visit(driver, url, sim)
        seeds_refused(driver, url)
        returning_visit(driver, url, sim)
        restoring_keys(driver, url)
        activating_click(driver, url)
        settings_kept_at_once(driver, url)
        settings_kept_once_storage_has_room(driver, url)
        two_tabs_keep_both(driver, url)
        focus_in_a_running_game(driver, url)
        sharp_on_scaled_screens(driver, url)
        wheel_over_canvas(driver, url)
        wheel_moves_the_highlight(driver, url, sim)
        sound_after_silent_first_key(driver, url)
        sound_after_suspend(driver, url)
        idle_screens_rest(driver, url)
        startup_error_shown(driver, url)
        missing_file_shown(driver, url, options.site)
        # Last: the layout stub stays for every later page of the session.
        layout_visit(driver, url, sim)
        no_errors_logged(driver)
    except WebDriverException as error:
        fail('the browser failed: %s' % error.msg)
    finally:
        if driver is not None:
            driver.quit()
        shutil.rmtree(scratch, ignore_errors=True)
        server.terminate()
        server.wait(10)
    passed = 0 if failures else 1
    print('%d passed, %d failed' % (passed, len(failures) and 1))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
