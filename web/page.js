// Tallywick's page: starts the drill's module (tallywick.js, .wasm) and gives
// it the canvas, the keys, the touch keypad and Web Audio. The module decides
// everything; this script only carries events and pixels.
'use strict';

(() => {
  const kWidth = 640;
  const kHeight = 400;
  const kInputKey = 0;
  const kInputF1 = 1;
  // Audio that has been quiet this long is suspended, so a waiting drill
  // costs the audio thread nothing.
  const kQuietBeforeSuspendMs = 1000;

  const canvas = document.getElementById('screen');
  const screenBox = document.getElementById('screen-box');
  const context2d = canvas.getContext('2d', { alpha: false });
  const hint = document.getElementById('hint');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const restart = document.getElementById('restart');
  const keypad = document.getElementById('keypad');
  const keypadSwitch = document.getElementById('keypad-switch');
  const address = new URLSearchParams(location.search);

  // What the tests and the benchmark read: the drill's state, when it first
  // drew, how often its waits ended and, on request, the tunes heard.
  const observed = {
    state: 'loading',
    exitStatus: null,
    errorLine: '',
    drills: 0,
    firstDrawMs: null,
    wakeUps: 0,
    cellsDrawn: 0,
  };
  window.tallywickPage = observed;

  // ---------------------------------------------------------------- screen

  // The largest whole-number enlargement of the 640 x 400 pixels that fits,
  // counted in the display's own pixels so that each is crisp. Where not
  // even one pixel of the page's own size a picture pixel fits (a phone), the
  // picture fills the room instead, each pixel still drawn as a block.
  function fitScreen() {
    const box = screenBox.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.floor(Math.min((box.width * ratio) / kWidth, (box.height * ratio) / kHeight));
    let width = (kWidth * scale) / ratio;
    if (width < kWidth) width = Math.min(box.width, (box.height * kWidth) / kHeight);
    canvas.style.width = `${width}px`;
    canvas.style.height = `${(width * kHeight) / kWidth}px`;
  }
  new ResizeObserver(fitScreen).observe(screenBox);
  window.addEventListener('resize', fitScreen);
  context2d.fillStyle = '#000';
  context2d.fillRect(0, 0, kWidth, kHeight);

  // ---------------------------------------------------------------- audio

  function makeAudio() {
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return null;
    let context;
    try {
      context = new AudioContextClass();
    } catch (error) {
      return null;
    }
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
    const heard = (message) => {
      if (message.type === 'playing') {
        audio.playing = message.playing;
        clearTimeout(audio.quietTimer);
        if (!message.playing) quiet();
      } else if (message.type === 'captured' && audio.captureDone) {
        audio.captureDone(message.samples);
        audio.captureDone = null;
      }
    };
    const ready = (send) => {
      audio.send = send;
      for (const [message, transfer] of audio.waiting) send(message, transfer);
      audio.waiting = [];
      quiet();  // audio that may run at once, with nothing to play yet
    };
    // A ScriptProcessor runs the same player on the page's own thread.
    const useScriptProcessor = () => {
      const player = new window.TallywickTonePlayer(heard);
      const node = context.createScriptProcessor(2048, 0, 1);
      let frames = 0;
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        player.render(out, frames);
        frames += out.length;
      };
      node.connect(context.destination);
      audio.player = 'ScriptProcessor';
      ready((message) => player.receive(message));
    };
    if (context.audioWorklet && window.isSecureContext) {
      context.audioWorklet.addModule('tone.js').then(() => {
        const node = new AudioWorkletNode(context, 'tallywick-tone', {
          numberOfInputs: 0,
          numberOfOutputs: 1,
          outputChannelCount: [1],
        });
        node.port.onmessage = (event) => heard(event.data);
        node.connect(context.destination);
        audio.player = 'AudioWorklet';
        ready((message, transfer) => node.port.postMessage(message, transfer || []));
      }).catch(useScriptProcessor);
    } else {
      useScriptProcessor();
    }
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

  const audio = makeAudio();

  // A browser lets audio start only after a key or a touch on the page;
  // once it has run, the tunes themselves wake it.
  function firstGesture() {
    if (audio && !audio.started) audio.resume();
  }

  // For the tests: every frame played until stopAudioCapture(), which
  // resolves to the samples and the rate.
  observed.audioState = () => (audio ? audio.context.state : 'none');
  observed.audioPlayer = () => (audio ? audio.player : 'none');
  observed.startAudioCapture = () => audio && audio.post({ type: 'capture', on: true });
  observed.stopAudioCapture = () => new Promise((resolve) => {
    if (!audio) {
      resolve(null);
      return;
    }
    audio.captureDone = (samples) => resolve({ rate: audio.rate, samples: Array.from(samples) });
    audio.post({ type: 'capture', on: false });
  });

  // ---------------------------------------------------------------- the drill

  let drill = null;    // the running module and its input queue
  let compiled = null; // the module's code, fetched and compiled once

  function compileModule() {
    if (compiled) return compiled;
    compiled = (WebAssembly.compileStreaming
      ? WebAssembly.compileStreaming(fetch('tallywick.wasm'))
      : Promise.reject(new Error('no streaming'))
    ).catch(() => fetch('tallywick.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
    return compiled;
  }

  function makeDrill() {
    const run = {
      module: null,
      ready: false,
      running: true,
      inputs: [],
      wake: null,
      picture: null,
    };
    run.queue = (packed) => {
      run.inputs.push(packed);
      if (run.wake) run.wake(1);
    };
    run.page = {
      attachPicture(heap, address) {
        observed.moduleMemoryBytes = heap.buffer.byteLength;
        run.picture = new ImageData(new Uint8ClampedArray(heap.buffer, address, kWidth * kHeight * 4), kWidth, kHeight);
      },
      drawRect(x, y, width, height) {
        context2d.putImageData(run.picture, 0, 0, x, y, width, height);
        observed.cellsDrawn += (width / 8) * (height / 16);
        if (observed.firstDrawMs === null) observed.firstDrawMs = performance.now();
      },
      nextInput() {
        return run.inputs.length > 0 ? run.inputs.shift() : -1;
      },
      waitForInput(milliseconds) {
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
      },
      visible() {
        return !document.hidden;
      },
      setTitle(text) {
        document.title = text ? `Tallywick: ${text}` : 'Tallywick';
        hint.textContent = text;
      },
      finish() {
        run.running = false;
      },
      ended(exitStatus, line) {
        run.running = false;
        observed.state = 'ended';
        observed.exitStatus = exitStatus;
        observed.errorLine = line;
        if (exitStatus === 0) {
          endedText.textContent = 'The drill has ended.';
        } else {
          endedText.textContent = `The drill has ended with an error: ${line}`;
          console.error(`tallywick: ${line}`);
        }
        hint.textContent = '';
        ended.hidden = false;
        restart.focus();
      },
      seedText() {
        return address.has('seed') ? address.get('seed') : null;
      },
      audioSampleRate() {
        return audio ? audio.rate : 0;
      },
      playSamples(runNumber, first, samples) {
        if (!audio) return;
        const copy = samples.slice();
        audio.post({ type: 'piece', run: runNumber, first, samples: copy }, [copy.buffer]);
        audio.resume();
      },
      silenceAudio() {
        if (audio) audio.post({ type: 'silence' });
      },
    };
    return run;
  }

  function startDrill() {
    ended.hidden = true;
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
    observed.state = 'failed';
    endedText.textContent = `The drill could not start: ${error}`;
    ended.hidden = false;
    console.error('tallywick:', error);
  }

  restart.addEventListener('click', startDrill);

  // ---------------------------------------------------------------- keys

  // KeyboardEvent.code to the key's USB HID usage, for the keys the shared
  // key mapping tells apart and the characters' keys.
  const keyUsage = (() => {
    const usage = {
      Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46, BracketLeft: 47,
      BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53, Comma: 54, Period: 55, Slash: 56,
      Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77, PageDown: 78, ArrowRight: 79,
      ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86,
      NumpadAdd: 87, NumpadEnter: 88, Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100,
    };
    for (let i = 0; i < 26; i++) usage[`Key${String.fromCharCode(65 + i)}`] = 4 + i;
    for (let d = 1; d <= 9; d++) {
      usage[`Digit${d}`] = 29 + d;
      usage[`Numpad${d}`] = 88 + d;
    }
    usage.Digit0 = 39;
    for (let f = 1; f <= 12; f++) usage[`F${f}`] = 57 + f;
    return usage;
  })();

  // The shared mapping's modifier bits. AltGr has already chosen the
  // character, so what it reports as Ctrl and Alt is not passed on.
  function modifierBits(event) {
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    let bits = 0;
    if (event.shiftKey) bits |= 0x0001;
    if (event.ctrlKey && !altGraph) bits |= 0x0040;
    if (event.altKey && !altGraph) bits |= 0x0100;
    if (event.metaKey) bits |= 0x0400;
    if (event.getModifierState && event.getModifierState('NumLock')) bits |= 0x1000;
    return bits;
  }

  function belongsToAControl(target) {
    return target instanceof HTMLButtonElement || target instanceof HTMLInputElement ||
      target instanceof HTMLAnchorElement;
  }

  document.addEventListener('keydown', (event) => {
    firstGesture();
    if (!drill || !drill.ready || !drill.running || belongsToAControl(event.target)) return;
    const typed = [...event.key].length === 1 ? event.key.codePointAt(0) : 0;
    const packed = drill.module._tallywick_page_key(keyUsage[event.code] || 0, typed, modifierBits(event),
      event.repeat ? 1 : 0);
    if (packed < 0) return;
    event.preventDefault();
    drill.queue(packed);
  });

  // ---------------------------------------------------------------- keypad

  const pack = (kind, bytes) => (kind << 24) | (bytes.length << 16) | ((bytes[0] || 0) << 8) | (bytes[1] || 0);
  const keypadInputs = {
    backspace: pack(kInputKey, [8]),
    enter: pack(kInputKey, [13]),
    esc: pack(kInputKey, [27]),
    space: pack(kInputKey, [32]),
    slash: pack(kInputKey, [47]),
    f1: pack(kInputF1, []),
  };
  for (let d = 0; d <= 9; d++) keypadInputs[String(d)] = pack(kInputKey, [48 + d]);

  // The keypad never takes the focus, so a keyboard keeps reaching the drill.
  keypad.addEventListener('pointerdown', (event) => event.preventDefault());
  keypad.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    firstGesture();
    if (drill && drill.ready && drill.running) drill.queue(keypadInputs[button.dataset.key]);
    canvas.focus();
  });

  function showKeypad(shown) {
    keypad.hidden = !shown;
    keypadSwitch.setAttribute('aria-pressed', String(shown));
    keypadSwitch.textContent = shown ? 'Hide the keypad' : 'Show the keypad';
    fitScreen();
  }
  keypadSwitch.addEventListener('click', () => {
    showKeypad(keypad.hidden);
    canvas.focus();
  });
  showKeypad(window.matchMedia('(pointer: coarse)').matches);

  document.addEventListener('pointerdown', firstGesture);
  // A page shown again blinks again at once.
  document.addEventListener('visibilitychange', () => {
    if (drill && drill.wake) drill.wake(0);
  });

  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => navigator.serviceWorker.register('service-worker.js').catch(() => {}));
  }

  fitScreen();
  startDrill();
})();
