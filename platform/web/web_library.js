// The browser side of the web backend: waits that let the page run (Asyncify),
// the canvas, the 24 voices on Web Audio, files kept in local storage and the
// notices of the page, the keyboard layout's labels. Only web_platform.cpp
// calls these.
mergeInto(LibraryManager.library, {
  $orbelsWeb__deps: ['$callUserCallback'],
  $orbelsWeb: {
    waiter: null,      // the resume of a waitForMessage that sleeps, or null
    waitTimer: null,   // the timer that ends a waitForMessageTimeout, or null
    channel: null,     // a message channel: a yield that no timer clamping slows down
    channelQueue: [],
    image: null,       // the canvas's ImageData, made once
    context: null,
    audio: null,       // the AudioContext, made on the first key or click
    audioRan: false,   // whether the context has been seen running
    audioBlocks: {},   // sample blocks already converted, by address and length
    sources: [],       // the source playing on each voice, or null
    wakeLock: null,
    layout: null,      // the keyboard layout's map from KeyboardEvent.code to label, once the browser gave it
    yieldNow: function(resume) {
      if (!orbelsWeb.channel) {
        orbelsWeb.channel = new MessageChannel();
        orbelsWeb.channel.port1.onmessage = function() {
          var next = orbelsWeb.channelQueue.shift();
          // The game runs from here, and its end (exit) is an exception that
          // callUserCallback expects.
          if (next) callUserCallback(next);
        };
      }
      orbelsWeb.channelQueue.push(resume);
      orbelsWeb.channel.port2.postMessage(0);
    },
    page: function() {
      return (typeof window !== 'undefined' && window.orbelsPage) || null;
    },
    // The bytes local storage holds for a file, or null.
    stored: function(path) {
      var text = null;
      try {
        text = window.localStorage.getItem('orbels:' + path);
      } catch (e) {}
      if (text === null || !/^([0-9a-f]{2})*$/.test(text)) return null;
      var bytes = new Uint8Array(text.length / 2);
      for (var i = 0; i < bytes.length; i++) bytes[i] = parseInt(text.substr(2 * i, 2), 16);
      return bytes;
    },
  },

  // Sleeps ms milliseconds, letting the page handle its events meanwhile. A
  // timer covers all but the last two milliseconds (browsers clamp short and
  // nested timers to 4 ms and may fire late), and yields that are not clamped
  // cover the rest, so a frame is paced to the millisecond.
  webSleep__deps: ['$orbelsWeb'],
  webSleep: function(ms) {
    Asyncify.handleSleep(function(wakeUp) {
      var until = performance.now() + ms;
      function check() {
        if (performance.now() >= until) wakeUp();
        else orbelsWeb.yieldNow(check);
      }
      if (ms > 4) setTimeout(function() { callUserCallback(check); }, ms - 2);
      else orbelsWeb.yieldNow(check);
    });
  },

  // Sleeps until webWake is called: the queue had nothing for the game.
  webWaitForEvent__deps: ['$orbelsWeb'],
  webWaitForEvent: function() {
    Asyncify.handleSleep(function(wakeUp) {
      orbelsWeb.waiter = wakeUp;
    });
  },

  // Sleeps until webWake is called or ms milliseconds have passed. A screen
  // that waits for the player this way needs no exact end, so a plain timer
  // does, with none of webSleep's yields: those would keep the page busy a
  // fifth of the time while it polls the pads every 10 ms.
  webWaitForEventTimeout__deps: ['$orbelsWeb'],
  webWaitForEventTimeout: function(ms) {
    Asyncify.handleSleep(function(wakeUp) {
      orbelsWeb.waiter = wakeUp;
      orbelsWeb.waitTimer = setTimeout(function() {
        orbelsWeb.waitTimer = null;
        if (orbelsWeb.waiter !== wakeUp) return;
        orbelsWeb.waiter = null;
        callUserCallback(wakeUp);
      }, ms);
    });
  },

  // Called from inside an event handler, which runs while the game sleeps:
  // the game resumes after the handler, never inside it.
  webWake__deps: ['$orbelsWeb'],
  webWake: function() {
    var resume = orbelsWeb.waiter;
    if (resume) {
      orbelsWeb.waiter = null;
      if (orbelsWeb.waitTimer !== null) {
        clearTimeout(orbelsWeb.waitTimer);
        orbelsWeb.waitTimer = null;
      }
      orbelsWeb.yieldNow(resume);
    }
  },

  webNow: function() {
    return performance.now();
  },

  webPresent__deps: ['$orbelsWeb'],
  webPresent: function(rgba, width, height) {
    if (!orbelsWeb.context) {
      var canvas = document.getElementById('canvas');
      if (!canvas) return;
      orbelsWeb.context = canvas.getContext('2d', {alpha: false});
      orbelsWeb.image = orbelsWeb.context.createImageData(width, height);
    }
    orbelsWeb.image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    orbelsWeb.context.putImageData(orbelsWeb.image, 0, 0);
    var page = orbelsWeb.page();
    if (page) page.framePresented();
  },

  // One pass of the game's frame loop is over.
  webFrameEnded__deps: ['$orbelsWeb'],
  webFrameEnded: function() {
    var page = orbelsWeb.page();
    if (page) page.frameEnded();
  },

  // Where the canvas is on the page and how big it is drawn, in CSS pixels.
  webCanvasBox: function(box) {
    var canvas = document.getElementById('canvas');
    var r = canvas ? canvas.getBoundingClientRect() : {left: 0, top: 0, width: 640, height: 512};
    HEAPF64[box >> 3] = r.left;
    HEAPF64[(box >> 3) + 1] = r.top;
    HEAPF64[(box >> 3) + 2] = r.width || 1;
    HEAPF64[(box >> 3) + 3] = r.height || 1;
  },

  webCursorStyle: function(shown) {
    var page = (typeof window !== 'undefined' && window.orbelsPage) || null;
    if (page) page.cursorShown(!!shown);
  },

  // The cursor drawn over the canvas while the pointer is locked.
  webLockedCursorAt: function(x, y, shown) {
    var page = (typeof window !== 'undefined' && window.orbelsPage) || null;
    if (page) page.lockedCursor(x, y, !!shown);
  },

  webNotice: function(kind, text) {
    var page = (typeof window !== 'undefined' && window.orbelsPage) || null;
    if (page) page.notice(UTF8ToString(kind), text ? UTF8ToString(text) : '');
  },

  // Whether the page's window has the keyboard now.
  webPageHasFocus: function() {
    return typeof document !== 'undefined' && document.hasFocus() ? 1 : 0;
  },

  webToggleFullscreen: function() {
    var page = (typeof window !== 'undefined' && window.orbelsPage) || null;
    if (page) page.toggleFullscreen();
  },

  // The seed given as ?seed=N, copied into out as far as it fits; an empty
  // string when none. Returns the whole value's length in bytes, so a value
  // cut short is never read as the number its first part makes, and puts in
  // count how many times the address names the seed, so that of two seeds
  // neither is taken for the other.
  webSeedParameter: function(out, capacity, count) {
    var values = [];
    try {
      values = new URLSearchParams(window.location.search).getAll('seed');
    } catch (e) {}
    var text = values.length > 0 ? values[0] : '';
    HEAP32[count >> 2] = values.length;
    stringToUTF8(text, out, capacity);
    return lengthBytesUTF8(text);
  },

  // Browsers answer a refused lock with a rejected promise, which is no fault of the page.
  webRequestPointerLock: function() {
    var canvas = document.getElementById('canvas');
    if (!canvas || !canvas.requestPointerLock) return;
    try {
      var answer = canvas.requestPointerLock();
      if (answer && answer.catch) answer.catch(function() {});
    } catch (e) {}
  },

  webExitPointerLock: function() {
    if (document.exitPointerLock && document.pointerLockElement) document.exitPointerLock();
  },

  // The keyboard layout's labels, where the browser tells them (Chromium's
  // navigator.keyboard): asked for once at start and again when the player
  // switches layouts. The answer comes later; until then there is no map.
  webLayoutStart__deps: ['$orbelsWeb'],
  webLayoutStart: function() {
    var keyboard = typeof navigator !== 'undefined' ? navigator.keyboard : null;
    if (!keyboard || typeof keyboard.getLayoutMap !== 'function') return;
    function fetch() {
      try {
        keyboard.getLayoutMap().then(function(map) {
          orbelsWeb.layout = map;
        }, function() {});
      } catch (e) {}
    }
    fetch();
    if (typeof keyboard.addEventListener === 'function') keyboard.addEventListener('layoutchange', fetch);
  },

  // The layout's label of the key named code into out; 0 when the map has none.
  webLayoutLabel__deps: ['$orbelsWeb'],
  webLayoutLabel: function(code, out, capacity) {
    var map = orbelsWeb.layout;
    if (!map) return 0;
    var label = map.get(UTF8ToString(code));
    if (typeof label !== 'string' || label === '') return 0;
    stringToUTF8(label, out, capacity);
    return 1;
  },

  // Screen saver: a wake lock while the game asks for no screen saver.
  webKeepScreenOn__deps: ['$orbelsWeb'],
  webKeepScreenOn: function(on) {
    if (on) {
      if (orbelsWeb.wakeLock || !navigator.wakeLock) return;
      navigator.wakeLock.request('screen').then(function(lock) {
        orbelsWeb.wakeLock = lock;
      }, function() {});
    } else if (orbelsWeb.wakeLock) {
      orbelsWeb.wakeLock.release().catch(function() {});
      orbelsWeb.wakeLock = null;
    }
  },

  // Files that outlive the page: local storage keeps their bytes as hex under
  // "orbels:" and the name. The file is put back into the file system at
  // start; what the game later keeps is given as bytes, since another tab of
  // the page may have stored its own since and the caller merges the two.
  webRestoreFile__deps: ['$FS', '$orbelsWeb'],
  webRestoreFile: function(name) {
    var path = UTF8ToString(name);
    var bytes = orbelsWeb.stored(path);
    if (!bytes) return 0;
    try {
      FS.writeFile(path, bytes);
    } catch (e) {
      return 0;
    }
    return 1;
  },

  // The bytes stored for name, as far as capacity holds; how many there are
  // in all, or -1 when none are stored or the storage is turned off.
  webStoredBytes__deps: ['$orbelsWeb'],
  webStoredBytes: function(name, out, capacity) {
    var bytes = orbelsWeb.stored(UTF8ToString(name));
    if (!bytes) return -1;
    HEAPU8.set(bytes.subarray(0, capacity), out);
    return bytes.length;
  },

  webStoreBytes: function(name, bytes, length) {
    var text = '';
    for (var i = 0; i < length; i++) {
      var b = HEAPU8[bytes + i];
      text += (b < 16 ? '0' : '') + b.toString(16);
    }
    try {
      window.localStorage.setItem('orbels:' + UTF8ToString(name), text);
    } catch (e) {
      return 0;
    }
    return 1;
  },

  // Audio: browsers let a page start its sound only from a key or a click,
  // so the context is made then; voices played before it stay silent. A key
  // that lets no page start it (Shift, Ctrl or Alt alone) makes none: such a
  // context would stay blocked, keep the voices played meanwhile, and play
  // them all at once on the next key.
  webAudioStart__deps: ['$orbelsWeb'],
  webAudioStart: function() {
    if (orbelsWeb.audio) {
      if (orbelsWeb.audio.state === 'suspended') orbelsWeb.audio.resume().catch(function() {});
      return;
    }
    var activation = navigator.userActivation;
    if (activation && !activation.isActive) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    var audio;
    try {
      audio = new Context();
    } catch (e) {
      return;
    }
    orbelsWeb.audio = audio;
    orbelsWeb.audioRan = audio.state === 'running';
    audio.addEventListener('statechange', function() {
      if (audio.state === 'running') orbelsWeb.audioRan = true;
    });
  },

  webAudioStop__deps: ['$orbelsWeb'],
  webAudioStop: function() {
    for (var v = 0; v < orbelsWeb.sources.length; v++) {
      if (orbelsWeb.sources[v]) {
        try { orbelsWeb.sources[v].stop(); } catch (e) {}
        orbelsWeb.sources[v] = null;
      }
    }
    if (orbelsWeb.audio) {
      orbelsWeb.audio.close().catch(function() {});
      orbelsWeb.audio = null;
    }
  },

  // Plays length 8-bit unsigned samples at 11025 Hz once on the voice, cutting
  // off what it played. The game's blocks live as long as the program, so each
  // is converted once and its buffer kept.
  webAudioPlay__deps: ['$orbelsWeb'],
  webAudioPlay: function(voice, samples, length) {
    var audio = orbelsWeb.audio;
    if (!audio || audio.state === 'closed') return;
    // A context the browser or the system suspended (a hidden tab's may be)
    // keeps what is played meanwhile and plays it all at once when it runs
    // again, which the next key asks for: those sounds stay silent, as those
    // played before there was a context. A new one may take a moment to run,
    // and what it is given then is kept.
    if (audio.state !== 'running' && orbelsWeb.audioRan) return;
    var key = samples + ':' + length;
    var buffer = orbelsWeb.audioBlocks[key];
    if (!buffer) {
      buffer = audio.createBuffer(1, length, 11025);
      var data = buffer.getChannelData(0);
      for (var i = 0; i < length; i++) data[i] = (HEAPU8[samples + i] - 128) / 128;
      orbelsWeb.audioBlocks[key] = buffer;
    }
    var old = orbelsWeb.sources[voice];
    if (old) {
      try { old.stop(); } catch (e) {}
    }
    var source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.onended = function() {
      if (orbelsWeb.sources[voice] === source) orbelsWeb.sources[voice] = null;
    };
    orbelsWeb.sources[voice] = source;
    source.start();
  },

  webAudioReset__deps: ['$orbelsWeb'],
  webAudioReset: function(voice) {
    var source = orbelsWeb.sources[voice];
    if (source) {
      orbelsWeb.sources[voice] = null;
      try { source.stop(); } catch (e) {}
    }
  },
});
