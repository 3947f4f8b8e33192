// The page's queue of tune pieces, under node: where each piece is played,
// including pieces that come after their moment.
//   node tone_queue_test.js <path of web/tone.js>
'use strict';

const assert = require('assert');
const fs = require('fs');
const vm = require('vm');

const context = { Float32Array, Math };
context.globalThis = context;
vm.runInNewContext(fs.readFileSync(process.argv[2], 'utf8'), context);
const Player = context.TallywickTonePlayer;

// Plays `steps` on a fresh player: ['piece', run, first, [samples]] or
// ['frames', n] (n frames handed out). Returns every frame handed out.
function play(steps) {
  const player = new Player(() => {});
  const out = [];
  let frame = 0;
  for (const step of steps) {
    if (step[0] === 'piece') {
      player.receive({ type: 'piece', run: step[1], first: step[2], samples: Float32Array.from(step[3]) });
    } else if (step[0] === 'silence') {
      player.receive({ type: 'silence' });
    } else {
      const block = new Float32Array(step[1]);
      player.render(block, frame);
      frame += block.length;
      out.push(...block);
    }
  }
  return out;
}

const cases = [
  {
    what: 'a run plays as soon as it comes, its pieces end to end',
    steps: [['frames', 2], ['piece', 1, 0, [1, 2]], ['piece', 1, 2, [3]], ['frames', 5]],
    heard: [0, 0, 1, 2, 3, 0, 0],
  },
  {
    what: 'a piece comes after its moment: the silence it starts with is dropped',
    steps: [['piece', 1, 0, [1, 2]], ['frames', 4], ['piece', 1, 2, [0, 0, 0, 5]], ['frames', 3]],
    heard: [1, 2, 0, 0, 0, 5, 0],
  },
  {
    what: 'a piece later than its silence: what it holds is kept, and the run moves on',
    steps: [['piece', 1, 0, [1]], ['frames', 4], ['piece', 1, 1, [0, 6, 7]], ['piece', 1, 4, [8]], ['frames', 4]],
    heard: [1, 0, 0, 0, 6, 7, 8, 0],
  },
  {
    what: 'a gap within a run stays silent',
    steps: [['piece', 1, 0, [1]], ['piece', 1, 3, [4]], ['frames', 5]],
    heard: [1, 0, 0, 4, 0],
  },
  {
    what: 'a new run waits for the end of the one still playing',
    steps: [['piece', 1, 0, [1, 1, 1]], ['frames', 1], ['piece', 2, 0, [2]], ['frames', 4]],
    heard: [1, 1, 1, 2, 0],
  },
  {
    what: 'silence drops what waits',
    steps: [['piece', 1, 0, [1, 1, 1, 1]], ['frames', 1], ['silence'], ['piece', 2, 0, [3]], ['frames', 3]],
    heard: [1, 3, 0, 0],
  },
];

let failed = 0;
for (const c of cases) {
  try {
    assert.deepStrictEqual(play(c.steps), c.heard);
  } catch (error) {
    failed += 1;
    console.log(`FAILED: ${c.what}\n${error.message}`);
  }
}
console.log(failed ? `${failed} of ${cases.length} cases failed` : `all ${cases.length} cases passed`);
process.exit(failed ? 1 : 0);
