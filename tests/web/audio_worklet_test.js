// The audio worklet's processor under node's test runner, with the audio thread's globals
// stood in for: blocks play in order across render quanta, a gap is silence told once, and
// too much waiting drops the oldest and says how much.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("node:path");

class FakePort {
  constructor() { this.sent = []; this.onmessage = null; }
  postMessage(message) { this.sent.push(message); }
}
global.AudioWorkletProcessor = class { constructor() { this.port = new FakePort(); } };
const {MarivoOutput, MOST_WAITING_FRAMES} =
    require(path.join(__dirname, "../../data/web/audio-worklet.js"));

function block(frames, first) {
  // Left counts up from `first`, right is its negative: order and sides both show.
  const pcm = new Int16Array(frames * 2);
  for (let i = 0; i < frames; i++) { pcm[2 * i] = first + i; pcm[2 * i + 1] = -(first + i); }
  return pcm;
}

function render(processor, frames = 128) {
  const left = new Float32Array(frames).fill(9), right = new Float32Array(frames).fill(9);
  assert.strictEqual(processor.process([], [[left, right]]), true);
  const back = (v) => Math.round(v * 32768) || 0;  // no negative zero
  return [Array.from(left, back), Array.from(right, back)];
}

function send(processor, data) { processor.port.onmessage({data}); }

test("blocks of any length play in order across render quanta, both sides", () => {
  const p = new MarivoOutput();
  send(p, block(100, 0));
  send(p, block(50, 100));
  send(p, block(300, 150));
  const played = [];
  for (let q = 0; q < 4; q++) {
    const [left, right] = render(p);
    left.forEach((v, i) => assert.strictEqual(right[i], v === 0 ? 0 : -v));
    played.push(...left);
  }
  assert.deepStrictEqual(played.slice(0, 450), Array.from({length: 450}, (_, i) => i));
  assert.ok(played.slice(450).every((v) => v === 0));
  assert.strictEqual(p.waiting, 0);
});

test("silence before the first block is not told; a gap after it is, once, with the next block", () => {
  const p = new MarivoOutput();
  render(p);
  send(p, block(128, 1));
  assert.deepStrictEqual(p.port.sent, []);
  render(p);
  const [gap] = render(p);
  assert.ok(gap.every((v) => v === 0));
  render(p, 64);
  assert.deepStrictEqual(p.port.sent, []);
  send(p, block(10, 1));
  send(p, block(10, 1));
  assert.deepStrictEqual(p.port.sent, [{starved: 192, dropped: 0}]);
});

test("a block partly played pads the rest of the quantum with silence and counts it", () => {
  const p = new MarivoOutput();
  send(p, block(40, 5));
  const [left] = render(p);
  assert.deepStrictEqual(left.slice(0, 40), Array.from({length: 40}, (_, i) => 5 + i));
  assert.ok(left.slice(40).every((v) => v === 0));
  send(p, block(1, 0));
  assert.deepStrictEqual(p.port.sent, [{starved: 88, dropped: 0}]);
});

test("too much waiting drops the oldest blocks, counting what of them was left", () => {
  const p = new MarivoOutput();
  send(p, block(4096, 0));
  render(p, 96);  // 96 frames of the first block played
  for (let i = 1; i <= 4; i++) send(p, block(4096, i));
  assert.ok(p.waiting <= MOST_WAITING_FRAMES);
  assert.deepStrictEqual(p.port.sent, [{starved: 0, dropped: 4000}]);
  const [left] = render(p, 4);
  assert.deepStrictEqual(left, [1, 2, 3, 4]);  // the second block, from its start
});

test("anything but sound is ignored, and a lone left channel still plays", () => {
  const p = new MarivoOutput();
  for (const junk of [null, "stop", {starved: 5}, new Int16Array(1), new Float32Array(8)]) send(p, junk);
  assert.strictEqual(p.waiting, 0);
  send(p, block(2, 7));
  const mono = new Float32Array(4);
  p.process([], [[mono]]);
  assert.deepStrictEqual(Array.from(mono, (v) => Math.round(v * 32768)), [7, 8, 0, 0]);
  assert.strictEqual(p.process([], []), true);
});
