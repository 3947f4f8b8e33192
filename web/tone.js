// The drill's tunes on their way to the loudspeaker. The module renders each
// note as it is queued and hands over the piece with its place in a run of
// notes that follow one another; this queue plays the pieces in order. A run
// starts as soon as it arrives; within a run each piece goes where the run
// puts it, so the notes keep their exact spacing even when a piece arrives
// after its moment: the silence at the start of a late piece is dropped.
//
// Loaded twice: as the AudioWorklet's module, and on the page itself for a
// browser that allows only a ScriptProcessor (a page not served over https).
'use strict';

class TallywickToneQueue {
  constructor() {
    this.pieces = [];    // {at: frame, samples}
    this.run = 0;
    this.runStart = 0;   // the frame of the run's sample 0
    this.queueEnd = 0;   // the frame after the last one queued
    this.nextFrame = 0;  // the first frame not yet handed out
  }

  add(run, first, samples) {
    const queueEnd = Math.max(this.queueEnd, this.nextFrame);
    let at;
    if (run !== this.run) {
      this.run = run;
      this.runStart = queueEnd - first;
      at = queueEnd;
    } else {
      at = this.runStart + first;
      if (at < queueEnd) {
        const late = queueEnd - at;
        let skip = 0;
        while (skip < late && skip < samples.length && samples[skip] === 0) skip++;
        samples = samples.subarray(skip);
        at += skip;
        if (at < queueEnd) {
          this.runStart += queueEnd - at;  // later than its silence: the run moves on
          at = queueEnd;
        }
      }
    }
    if (samples.length > 0) this.pieces.push({ at, samples });
    this.queueEnd = Math.max(queueEnd, at + samples.length);
  }

  clear() {
    this.pieces = [];
    this.queueEnd = this.nextFrame;
  }

  // Fills `out` with the frames from `start` on; true while more is queued.
  fill(out, start) {
    out.fill(0);
    const end = start + out.length;
    while (this.pieces.length > 0) {
      const piece = this.pieces[0];
      if (piece.at >= end) break;
      const from = Math.max(piece.at, start);
      const to = Math.min(piece.at + piece.samples.length, end);
      if (to > from) out.set(piece.samples.subarray(from - piece.at, to - piece.at), from - start);
      if (piece.at + piece.samples.length > end) break;
      this.pieces.shift();
    }
    this.nextFrame = end;
    return this.pieces.length > 0;
  }
}

// What the page asks of either player: pieces, silence, and (for the tests)
// a copy of every frame played between two calls.
class TallywickTonePlayer {
  constructor(post) {
    this.queue = new TallywickToneQueue();
    this.post = post;
    this.playing = false;
    this.captured = null;
  }

  receive(message) {
    if (message.type === 'piece') {
      this.queue.add(message.run, message.first, message.samples);
    } else if (message.type === 'silence') {
      this.queue.clear();
    } else if (message.type === 'capture') {
      if (message.on) {
        this.captured = [];
      } else if (this.captured) {
        const total = this.captured.reduce((n, block) => n + block.length, 0);
        const samples = new Float32Array(total);
        let offset = 0;
        for (const block of this.captured) {
          samples.set(block, offset);
          offset += block.length;
        }
        this.captured = null;
        this.post({ type: 'captured', samples });
      }
    }
  }

  render(out, start) {
    const more = this.queue.fill(out, start);
    if (this.captured) this.captured.push(out.slice());
    if (more !== this.playing) {
      this.playing = more;
      this.post({ type: 'playing', playing: more });
    }
  }
}

if (typeof registerProcessor === 'function') {
  class TallywickToneProcessor extends AudioWorkletProcessor {
    constructor() {
      super();
      this.player = new TallywickTonePlayer((message) => this.port.postMessage(message));
      this.port.onmessage = (event) => this.player.receive(event.data);
    }

    process(inputs, outputs) {
      this.player.render(outputs[0][0], currentFrame);
      return true;
    }
  }
  registerProcessor('tallywick-tone', TallywickToneProcessor);
} else {
  globalThis.TallywickTonePlayer = TallywickTonePlayer;
}
