// Tallywick's page: starts the drill's module (tallywick.js, .wasm) and gives
// it the canvas, the keys, the touch keypad, Web Audio and a voice. The module
// decides everything, keys and words included; this script only carries
// events, pixels and texts, and lays the page out.
'use strict';

(() => {
  // Audio that has been quiet this long is suspended, so a waiting drill
  // costs the audio thread nothing.
  const kQuietBeforeSuspendMs = 1000;
  // The live region takes at most one text this often, and a flood keeps only
  // its last few texts, so a screen reader is never left minutes behind.
  const kSpeakEveryMs = 700;
  const kTextsKept = 3;
  // Under this height a letter is hard to read in crisp whole steps; the
  // picture then fills its room, smoothly scaled.
  const kSmallestCrispLetterPx = 12;
  // Crisp whole steps are worth a black margin, but not a large one: a
  // whole step that leaves more than a fifth of the width the room allows
  // unused (a laptop's 640 px of a possible 990) gives way to the whole
  // room, smoothly scaled.
  const kLeastCrispShare = 0.8;

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const screenBox = $('screen-box');
  const address = new URLSearchParams(location.search);
  // Asked at every wait of the drill: one query, kept up to date by the browser.
  const lessMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

  // What the tests and the benchmark read: the drill's state, when it first
  // drew, how often its waits ended and, on request, the tunes heard.
  const observed = {
    state: 'loading',
    phase: 'starting',
    exitStatus: null,
    errorLine: '',
    drills: 0,
    firstDrawMs: null,
    titleFrameMs: null,
    wakeUps: 0,
    cellsDrawn: 0,
    spoken: [],
    fit: null,
  };
  window.tallywickPage = observed;

  // ---------------------------------------------------------------- screen

  // The picture's size and its rows come from the canvas in index.html (the
  // module's own, checked when it attaches), because the layout must be right
  // before the module has loaded: a screen that jumped once the module
  // arrived would shift the whole page.
  //
  // The page's canvas is drawn through an OffscreenCanvas where the browser
  // has one, still on this thread: its frames go to the screen without a
  // pass over the rest of the page, which is most of what a frame of the
  // waiting drill's clock would cost.
  function drawingSurface() {
    if (!canvas.transferControlToOffscreen) return canvas;
    try {
      return canvas.transferControlToOffscreen();
    } catch (error) {
      return canvas;
    }
  }

  function makeScreen() {
    const picture = document.createElement('canvas');
    picture.width = canvas.width;
    picture.height = canvas.height;
    const surface = drawingSurface();
    const screen = {
      picture,
      surface,  // sized in canvas pixels: the page's canvas, or the offscreen one that draws it
      source: picture.getContext('2d', { alpha: false }),
      target: surface.getContext('2d', { alpha: false }),
      pixels: null,  // where the module keeps the picture
      scale: 1,  // canvas pixels a picture pixel
    };
    screen.source.fillStyle = '#000';
    screen.source.fillRect(0, 0, picture.width, picture.height);
    screen.copy = (x, y, width, height) => {
      const k = screen.scale;
      screen.target.imageSmoothingEnabled = false;
      screen.target.drawImage(picture, x, y, width, height, x * k, y * k, width * k, height * k);
    };
    screen.attach = (heap, where, width, height) => {
      if (width !== picture.width || height !== picture.height) {
        picture.width = width;
        picture.height = height;
        fitScreen();
      }
      screen.pixels = { buffer: heap.buffer, where };
    };
    // Only the rows that changed are handed to the canvas: a put of the whole
    // picture converts every pixel of it, however few of them are drawn,
    // and that would be most of what a waiting drill costs.
    // The rows of one frame (the whole screen at first) reach the canvas in
    // one copy, once the module has drawn them all: each copy makes the
    // browser finish the picture first.
    screen.pending = null;  // the part drawn and not yet copied: [left, top, right, bottom]
    screen.flush = () => {
      const [left, top, right, bottom] = screen.pending;
      screen.pending = null;
      screen.copy(left, top, right - left, bottom - top);
    };
    screen.draw = (x, y, width, height) => {
      const { buffer, where } = screen.pixels;
      const rowBytes = picture.width * 4;
      const rows = new ImageData(new Uint8ClampedArray(buffer, where + y * rowBytes, height * rowBytes), picture.width, height);
      screen.source.putImageData(rows, 0, y, x, 0, width, height);
      const part = screen.pending;
      if (!part) {
        screen.pending = [x, y, x + width, y + height];
        queueMicrotask(screen.flush);
        return;
      }
      screen.pending = [Math.min(part[0], x), Math.min(part[1], y), Math.max(part[2], x + width), Math.max(part[3], y + height)];
    };
    return screen;
  }
  const screen = makeScreen();

  // The size the picture takes in a box of `boxWidth` x `boxHeight` CSS
  // pixels: the largest whole number of device pixels a picture pixel that
  // fits, so each is crisp, unless its letters would then be under
  // kSmallestCrispLetterPx or it would leave more of the room unused than
  // kLeastCrispShare allows; then all the room, smoothly scaled.
  function screenSize(boxWidth, boxHeight, ratio, pictureWidth, pictureHeight, rows) {
    const whole = Math.floor(Math.min((boxWidth * ratio) / pictureWidth, (boxHeight * ratio) / pictureHeight));
    const letterPx = (whole * pictureHeight) / rows / ratio;
    // In eighths of a CSS pixel, so that the height (five eighths of the
    // width) comes out exact in the browser's layout units too.
    const width = Math.floor(Math.min(boxWidth, (boxHeight * pictureWidth) / pictureHeight) * 8) / 8;
    const crispWidth = (pictureWidth * whole) / ratio;
    if (whole >= 1 && letterPx >= kSmallestCrispLetterPx && crispWidth >= kLeastCrispShare * width) {
      return { crisp: true, width: crispWidth, height: (pictureHeight * whole) / ratio };
    }
    return { crisp: false, width, height: (width * pictureHeight) / pictureWidth };
  }
  observed.screenSize = screenSize;
  // For the tests: the canvas's pixels are read from what draws it.
  observed.screenContext = () => screen.target;

  // Whole device pixels for the canvas's place on the page too, so a crisp
  // picture stays crisp: the offset in its box that puts it there.
  const onDevicePixel = (boxStart, offset, ratio) => Math.round((boxStart + offset) * ratio) / ratio - boxStart;

  function fitScreen() {
    const box = screenBox.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const { picture } = screen;
    const size = screenSize(box.width, box.height, ratio, picture.width, picture.height, Number(canvas.dataset.rows));
    // Crisp, the canvas has a pixel for each device pixel, so the drill's
    // exact pixels reach the display whatever the browser's scaling does.
    // Smoothly scaled, the picture is drawn at a whole multiple at least as
    // large as it is shown and reduced by the browser, so every stroke of a
    // letter comes out the same width.
    const deviceScale = (size.width * ratio) / picture.width;
    const scale = size.crisp ? Math.round(deviceScale) : Math.max(1, Math.ceil(deviceScale));
    const { surface } = screen;
    if (scale !== screen.scale || surface.width !== picture.width * scale) {
      screen.scale = scale;
      surface.width = picture.width * scale;
      surface.height = picture.height * scale;
      screen.copy(0, 0, picture.width, picture.height);
    }
    canvas.dataset.fit = size.crisp ? 'crisp' : 'smooth';
    canvas.style.width = `${size.width}px`;
    canvas.style.height = `${size.height}px`;
    canvas.style.left = `${onDevicePixel(box.left, (box.width - size.width) / 2, ratio)}px`;
    canvas.style.top = `${onDevicePixel(box.top, (box.height - size.height) / 2, ratio)}px`;
    observed.fit = { crisp: size.crisp, width: size.width, height: size.height, scale };
  }

  // A zoom changes the device pixels without changing the box.
  function watchPixelRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => {
      fitScreen();
      watchPixelRatio();
    }, { once: true });
  }
  new ResizeObserver(fitScreen).observe(screenBox);
  watchPixelRatio();

  // ---------------------------------------------------------------- audio

  function audioContext() {
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return null;
    try {
      return new AudioContextClass();
    } catch (error) {
      return null;
    }
  }

  // Suspends the context a while after the last tune, and hands the player's
  // messages on.
  function audioControls(audio) {
    const { context } = audio;
    const quiet = () => {
      clearTimeout(audio.quietTimer);
      audio.quietTimer = setTimeout(() => {
        if (context.state === 'running') context.suspend();
      }, kQuietBeforeSuspendMs);
    };
    context.onstatechange = () => {
      if (context.state !== 'running') return;
      audio.started = true;
      if (!audio.playing) quiet();
    };
    audio.heard = (message) => {
      if (message.type === 'playing') {
        audio.playing = message.playing;
        clearTimeout(audio.quietTimer);
        if (!message.playing) quiet();
      } else if (message.type === 'captured' && audio.captureDone) {
        audio.captureDone(message.samples);
        audio.captureDone = null;
      }
    };
    audio.ready = (send) => {
      audio.send = send;
      for (const [message, transfer] of audio.waiting) send(message, transfer);
      audio.waiting = [];
      quiet();  // audio that may run at once, with nothing to play yet
    };
  }

  // The player in an AudioWorklet where the page may have one; otherwise a
  // ScriptProcessor runs the same player on the page's own thread.
  function connectPlayer(audio) {
    const { context } = audio;
    const useScriptProcessor = () => {
      const player = new window.TallywickTonePlayer(audio.heard);
      const node = context.createScriptProcessor(2048, 0, 1);
      let frames = 0;
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        player.render(out, frames);
        frames += out.length;
      };
      node.connect(context.destination);
      audio.player = 'ScriptProcessor';
      audio.ready((message) => player.receive(message));
    };
    if (!context.audioWorklet || !window.isSecureContext) {
      useScriptProcessor();
      return;
    }
    context.audioWorklet.addModule('tone.js').then(() => {
      const node = new AudioWorkletNode(context, 'tallywick-tone', {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [1],
      });
      node.port.onmessage = (event) => audio.heard(event.data);
      node.connect(context.destination);
      audio.player = 'AudioWorklet';
      audio.ready((message, transfer) => node.port.postMessage(message, transfer || []));
    }).catch(useScriptProcessor);
  }

  function makeAudio() {
    const context = audioContext();
    if (!context) return null;
    const audio = {
      context,
      rate: context.sampleRate,
      send: null,
      waiting: [],
      quietTimer: 0,
      playing: false,
      started: false,  // has run once: a key or touch let it
      captureDone: null,
    };
    audioControls(audio);
    connectPlayer(audio);
    audio.post = (message, transfer) => {
      if (message.type === 'piece') clearTimeout(audio.quietTimer);
      if (audio.send) audio.send(message, transfer);
      else audio.waiting.push([message, transfer]);
    };
    audio.resume = () => {
      if (context.state === 'suspended') context.resume().catch(() => {});
    };
    return audio;
  }

  // Made at the first key or touch, or with the first note if that comes
  // first: a browser lets no audio play before either, and making it takes
  // longer than drawing the title, which therefore does not wait for it.
  let audio = null;
  let audioTried = false;
  function theAudio() {
    if (!audioTried) {
      audioTried = true;
      audio = makeAudio();
    }
    return audio;
  }

  // For the tests: every frame played until stopAudioCapture(), which
  // resolves to the samples and the rate.
  observed.audioState = () => (theAudio() ? audio.context.state : 'none');
  observed.audioPlayer = () => (audio ? audio.player : 'none');
  observed.startAudioCapture = () => theAudio() && audio.post({ type: 'capture', on: true });
  observed.stopAudioCapture = () => new Promise((resolve) => {
    if (!audio) {
      resolve(null);
      return;
    }
    audio.captureDone = (samples) => resolve({ rate: audio.rate, samples: Array.from(samples) });
    audio.post({ type: 'capture', on: false });
  });

  // ---------------------------------------------------------------- words

  // The module's texts go to the live region, and to the browser's voice
  // while "Read aloud" is on. A text that comes while the last one is still
  // fresh waits and goes with the next batch.
  function makeVoice() {
    const region = $('spoken');
    const speech = window.speechSynthesis && window.SpeechSynthesisUtterance ? window.speechSynthesis : null;
    const voice = { reading: false, waiting: [], timer: 0, lastMs: -Infinity };
    const speak = (text) => {
      if (!voice.reading || !speech) return;
      // A voice that has fallen behind skips to the newest text.
      if (speech.pending) speech.cancel();
      speech.speak(new SpeechSynthesisUtterance(text));
    };
    const flush = () => {
      voice.timer = 0;
      if (voice.waiting.length === 0) return;
      const text = voice.waiting.join(' ');
      voice.waiting = [];
      voice.lastMs = performance.now();
      region.textContent = text;
      observed.spoken.push(text);
      speak(text);
    };
    voice.say = (text) => {
      voice.waiting.push(text);
      if (voice.waiting.length > kTextsKept) voice.waiting.splice(0, voice.waiting.length - kTextsKept);
      if (voice.timer) return;
      const wait = voice.lastMs + kSpeakEveryMs - performance.now();
      if (wait <= 0) flush();
      else voice.timer = setTimeout(flush, wait);
    };
    // Mobile browsers let a page speak only from a tap or a key, so turning
    // it on says so at once, in that tap.
    voice.setReading = (on, inGesture) => {
      const was = voice.reading;
      voice.reading = on && Boolean(speech);
      if (was && !voice.reading) speech.cancel();
      if (voice.reading && inGesture) speak('Read aloud is on.');
    };
    voice.available = Boolean(speech);
    return voice;
  }
  const voice = makeVoice();

  // ---------------------------------------------------------------- the drill

  let drill = null;    // the running module and its input queue
  let earlyPresses = null;  // keys typed on the build's title, before the module runs
  let compiled = null; // the module's code, fetched and compiled once

  // The page's head started the first compiling; a drill after a failed
  // load fetches the code again.
  function compileModule() {
    if (compiled) return compiled;
    const streamed = window.tallywickCode || (WebAssembly.compileStreaming
      ? WebAssembly.compileStreaming(fetch('tallywick.wasm'))
      : Promise.reject(new Error('no streaming')));
    window.tallywickCode = null;
    compiled = streamed.catch(() => fetch('tallywick.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
    return compiled;
  }

  // Where the drill stands decides what the page offers: the Start key on the
  // title, the guard against leaving during a sheet.
  function showPhase(phase) {
    observed.phase = phase;
    document.body.dataset.phase = phase;
    $('title-line').hidden = phase !== 'title';
  }

  function showHint(text) {
    $('hint-text').textContent = text;
  }

  function showEnded(exitStatus, line) {
    const endedText = $('ended-text');
    if (exitStatus === 0) {
      endedText.textContent = 'The drill has ended.';
    } else {
      endedText.textContent = `The drill has ended with an error: ${line}`;
      console.error(`tallywick: ${line}`);
    }
    showHint('');
    showPhase('ended');
    $('ended').hidden = false;
    $('restart').focus();
  }

  // The input queue and the waits the module sleeps in.
  function inputQueue(run) {
    run.queue = (packed) => {
      run.inputs.push(packed);
      if (run.wake) run.wake(1);
    };
    run.page.nextInput = () => (run.inputs.length > 0 ? run.inputs.shift() : -1);
    run.page.waitForInput = (milliseconds) => {
      if (run.inputs.length > 0) return Promise.resolve(1);
      return new Promise((resolve) => {
        const wakeUp = (value) => {
          clearTimeout(timer);
          run.wake = null;
          observed.wakeUps += 1;
          resolve(value);
        };
        const timer = milliseconds >= 0 ? setTimeout(() => wakeUp(0), milliseconds) : 0;
        run.wake = wakeUp;
      });
    };
  }

  // The frame that first shows the title, whoever drew it, timed as a blank
  // page's first frame is, so the two compare.
  function titleShown() {
    if (observed.titleFrameMs !== null || titleShown.asked) return;
    titleShown.asked = true;
    requestAnimationFrame(() => {
      observed.titleFrameMs = performance.now();
    });
  }

  // What the module asks of the page (console/web/page_bridge.hpp).
  function makeDrill() {
    const run = { module: null, ready: false, running: true, inputs: [], wake: null };
    run.page = {
      press: {},
      attachPicture(heap, where, width, height) {
        observed.moduleMemoryBytes = heap.buffer.byteLength;
        screen.attach(heap, where, width, height);
      },
      drawRect(x, y, width, height) {
        screen.draw(x, y, width, height);
        observed.cellsDrawn += (width * height * 2000) / (screen.picture.width * screen.picture.height);
        if (observed.firstDrawMs === null) {
          observed.firstDrawMs = performance.now();
          titleShown();
        }
      },
      visible: () => !document.hidden,
      reducedMotion: () => lessMotion.matches,
      setTitle(title, hint) {
        document.title = title;
        showHint(hint);
      },
      say: (text) => voice.say(text),
      showing: (phase) => showPhase(phase),
      finish() {
        run.running = false;
      },
      ended(exitStatus, line) {
        run.running = false;
        observed.state = 'ended';
        observed.exitStatus = exitStatus;
        observed.errorLine = line;
        showEnded(exitStatus, line);
      },
      seedText: () => (address.has('seed') ? address.get('seed') : null),
      audioSampleRate: () => (theAudio() ? audio.rate : 0),
      playSamples(runNumber, first, samples) {
        if (!theAudio()) return;
        const copy = samples.slice();
        audio.post({ type: 'piece', run: runNumber, first, samples: copy }, [copy.buffer]);
        audio.resume();
      },
      silenceAudio() {
        if (audio) audio.post({ type: 'silence' });
      },
    };
    inputQueue(run);
    return run;
  }

  function startDrill() {
    $('ended').hidden = true;
    observed.state = 'loading';
    observed.exitStatus = null;
    const run = makeDrill();
    drill = run;
    const settings = {
      tallywickPage: run.page,
      instantiateWasm(imports, done) {
        compileModule()
          .then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => done(instance))
          .catch(failedToLoad);
        return {};
      },
      onRuntimeInitialized() {
        run.ready = true;
        observed.state = 'running';
        observed.drills += 1;
        const early = earlyPresses || [];
        earlyPresses = null;
        for (const press of early) sendPress(...press);
      },
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      // A module that aborts (its memory full, say) says so, as a fatal
      // error does, and leaves the button for a new drill.
      onAbort: (what) => run.page.ended(1, String(what)),
    };
    run.module = settings;
    window.createTallywick(settings).catch(failedToLoad);
    canvas.focus();
  }

  function failedToLoad(error) {
    compiled = null;  // the next start fetches it again
    earlyPresses = null;
    observed.state = 'failed';
    $('ended-text').textContent = `The drill could not start: ${error}`;
    $('ended').hidden = false;
    console.error('tallywick:', error);
  }

  $('restart').addEventListener('click', startDrill);

  // A press, named as the browser names it, to the module; true when the
  // drill took it (the browser then does nothing with it).
  //
  // Before the module has arrived, the title is already on the screen (the
  // build's picture of it), so a key pressed then waits for the drill, as a
  // key typed on the title would; only those that work the browser (with
  // Ctrl, Alt or Meta, and Tab) are left to it as well.
  function sendPress(code, key, modifiers, repeat) {
    if (earlyPresses && !(drill && drill.ready)) {
      earlyPresses.push([code, key, modifiers, repeat]);
      return !/Control|Alt|Meta/.test(modifiers) && key !== 'Tab';
    }
    if (!drill || !drill.ready || !drill.running) return false;
    drill.page.press = { code, key, modifiers };
    const packed = drill.module._tallywick_page_key(repeat ? 1 : 0);
    drill.page.press = {};
    if (packed < 0) return false;
    drill.queue(packed);
    return true;
  }

  // ---------------------------------------------------------------- keys

  const kModifierNames = ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'NumLock'];
  const heldModifiers = (event) =>
    (event.getModifierState ? kModifierNames.filter((name) => event.getModifierState(name)) : []).join(' ');

  // A browser lets audio start only after a key or a touch on the page; once
  // it has run, the tunes themselves wake it.
  function firstGesture() {
    if (theAudio() && !audio.started) audio.resume();
  }

  // Text fields and dialogs keep every key. A button, link or switch with the
  // focus keeps what works it (Enter, Space) and Tab; every other key (the
  // digits, Backspace) still goes to the drill.
  function keyStaysWithThePage(event) {
    const target = event.target instanceof Element ? event.target : null;
    if (!target || target === canvas) return false;
    if (target.closest('dialog, [role="dialog"], textarea, select, [contenteditable=""], [contenteditable="true"]')) {
      return true;
    }
    if (target instanceof HTMLInputElement && !['button', 'checkbox', 'radio', 'submit', 'reset'].includes(target.type)) {
      return true;
    }
    const control = target.closest('button, a[href], input, summary, [tabindex]');
    return Boolean(control) && (event.key === 'Enter' || event.key === ' ' || event.key === 'Tab');
  }

  window.addEventListener('keydown', (event) => {
    firstGesture();
    if (event.defaultPrevented || keyStaysWithThePage(event)) return;
    if (sendPress(event.code, event.key, heldModifiers(event), event.repeat)) event.preventDefault();
  });

  // ---------------------------------------------------------------- keypad

  // The keypad acts on the finger's touch, never takes the focus, and asks
  // the browser for no scrolling or zooming; a click without a pointer
  // before it (a screen reader's) works it too.
  function keypadButtons(container) {
    let pressedByPointer = null;
    const press = (button) => {
      firstGesture();
      sendPress(button.dataset.code, button.dataset.key, '', false);
    };
    container.addEventListener('pointerdown', (event) => {
      const button = event.target.closest('button[data-code]');
      event.preventDefault();
      if (!button || event.button > 0) return;
      pressedByPointer = button;
      press(button);
    });
    container.addEventListener('click', (event) => {
      const button = event.target.closest('button[data-code]');
      if (!button) return;
      if (button === pressedByPointer) {
        pressedByPointer = null;
        return;
      }
      press(button);
    });
  }
  keypadButtons($('keypad'));
  keypadButtons($('title-line'));

  // The grown-up's row acts on a whole click, as buttons do, so a finger that
  // brushes it does nothing. Neither it nor the switches take the focus from
  // the screen when clicked or tapped (the next Enter would work them, not
  // the drill); Tab still reaches them.
  const grownUp = $('grown-up');
  for (const row of [grownUp, $('switches')]) {
    row.addEventListener('pointerdown', (event) => event.preventDefault());
    // A tap focuses what it taps all the same; a click by Enter or Space
    // (no pointer: detail 0) leaves the focus where the keyboard put it.
    row.addEventListener('click', (event) => {
      if (event.detail > 0) canvas.focus();
    });
  }
  grownUp.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-code]');
    if (!button) return;
    firstGesture();
    sendPress(button.dataset.code, button.dataset.key, '', false);
  });

  // The screen takes the focus back whenever it is touched.
  screenBox.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    firstGesture();
    canvas.focus();
  });

  // ---------------------------------------------------------------- switches

  function remembered(name) {
    try {
      return window.localStorage.getItem(`tallywick.${name}`);
    } catch (error) {
      return null;  // storage refused (a private window): nothing is kept
    }
  }
  function remember(name, value) {
    try {
      window.localStorage.setItem(`tallywick.${name}`, value);
    } catch (error) {
      // nothing is kept
    }
  }

  // The page's head has already chosen by the kind of pointer.
  function showKeypad(shown) {
    document.documentElement.dataset.keypad = shown ? 'on' : 'off';
    $('keypad').hidden = !shown;
    $('keypad-switch').setAttribute('aria-pressed', String(shown));
  }
  $('keypad-switch').addEventListener('click', () => showKeypad(document.documentElement.dataset.keypad !== 'on'));
  showKeypad(document.documentElement.dataset.keypad === 'on');

  function readAloud(on, inGesture) {
    voice.setReading(on, inGesture);
    $('speech-switch').setAttribute('aria-pressed', String(on));
  }
  $('speech-switch').addEventListener('click', () => {
    const on = $('speech-switch').getAttribute('aria-pressed') !== 'true';
    remember('readAloud', on ? 'on' : 'off');
    readAloud(on, true);
  });
  readAloud(remembered('readAloud') === 'on', false);

  // ---------------------------------------------------------------- the page

  document.addEventListener('pointerdown', firstGesture);
  // A page hidden sleeps without waking; shown again, it blinks and shows
  // its clock at once.
  document.addEventListener('visibilitychange', () => {
    if (drill && drill.wake) drill.wake(0);
  });
  lessMotion.addEventListener('change', () => {
    if (drill && drill.wake) drill.wake(0);
  });

  // A sheet in progress is lost by leaving: the browser asks first.
  window.addEventListener('beforeunload', (event) => {
    if (observed.phase !== 'sheet' || !drill || !drill.running) return;
    event.preventDefault();
    event.returnValue = '';
  });

  // More of the page (its other views), as the build lists it in files.js.
  function loadListedFiles() {
    const listed = (window.tallywickFiles && window.tallywickFiles.extra) || [];
    for (const file of listed) {
      if (file.endsWith('.js')) {
        const script = document.createElement('script');
        script.src = file;
        script.async = false;  // in the listed order
        document.body.appendChild(script);
      } else if (file.endsWith('.css')) {
        const link = document.createElement('link');
        link.rel = 'stylesheet';
        link.href = file;
        document.head.appendChild(link);
      }
    }
  }

  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => navigator.serviceWorker.register('service-worker.js').catch(() => {}));
  }

  // The build's picture of the title, while the module is on its way: the
  // same pixels as the module's own first frame, which replaces it.
  function showEarlyTitle() {
    const title = window.tallywickTitle;
    const { picture } = screen;
    if (!title || title.width !== picture.width || title.height !== picture.height) return;
    const image = screen.source.createImageData(title.width, title.height);
    const pixels = new Uint32Array(image.data.buffer);
    const bits = atob(title.bits);
    const [off, on] = title.colours;
    for (let byte = 0; byte < bits.length; byte += 1) {
      const eight = bits.charCodeAt(byte);
      for (let bit = 0; bit < 8; bit += 1) pixels[byte * 8 + bit] = eight & (0x80 >> bit) ? on : off;
    }
    screen.source.putImageData(image, 0, 0);
    screen.copy(0, 0, picture.width, picture.height);
    earlyPresses = [];
    observed.earlyTitle = true;
    titleShown();
  }

  // The title first; the module's script and the rest of the page come
  // after this one, so the drill starts once they are all there.
  fitScreen();
  showEarlyTitle();
  const start = () => {
    startDrill();
    loadListedFiles();
  };
  if (window.createTallywick) start();
  else document.addEventListener('DOMContentLoaded', start, { once: true });
})();
