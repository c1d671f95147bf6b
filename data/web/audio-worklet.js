// The game's sound on the browser's audio thread: plays, in order, the blocks of mixed sound
// the page's main thread posts (interleaved stereo, 16-bit), and tells the main thread how many
// frames it had to fill with silence or leave out, so the main thread keeps its count of what
// is waiting here exact.
"use strict";

// More than this waiting (about 0.37 s) means the main thread ran ahead: the oldest goes.
const MOST_WAITING_FRAMES = 16384;

class MarivoOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];     // Int16Array blocks, oldest first
    this.offset = 0;      // frames of blocks[0] already played
    this.waiting = 0;     // frames in the blocks not yet played
    this.fed = false;     // a block has come since the start
    this.starved = 0;     // frames of silence played for want of a block, not yet told
    this.dropped = 0;     // frames left out for too many waiting, not yet told
    this.port.onmessage = (event) => this.take(event.data);
  }

  take(block) {
    if (!(block instanceof Int16Array) || block.length < 2) return;
    this.blocks.push(block);
    this.waiting += block.length >> 1;
    this.fed = true;
    while (this.waiting > MOST_WAITING_FRAMES && this.blocks.length > 1) {
      const first = this.blocks.shift();
      const left = (first.length >> 1) - this.offset;
      this.waiting -= left;
      this.dropped += left;
      this.offset = 0;
    }
    // Told once the gap is over, so a long one costs one message, not one per render quantum.
    if (this.starved || this.dropped) {
      this.port.postMessage({starved: this.starved, dropped: this.dropped});
      this.starved = 0;
      this.dropped = 0;
    }
  }

  process(inputs, outputs) {
    const output = outputs[0];
    if (!output || output.length === 0) return true;
    const left = output[0];
    const right = output.length > 1 ? output[1] : null;
    const frames = left.length;
    let at = 0;
    while (at < frames && this.blocks.length) {
      const block = this.blocks[0];
      const blockFrames = block.length >> 1;
      const n = Math.min(frames - at, blockFrames - this.offset);
      let from = this.offset * 2;
      for (let i = at; i < at + n; i++, from += 2) {
        left[i] = block[from] / 32768;
        if (right) right[i] = block[from + 1] / 32768;
      }
      at += n;
      this.offset += n;
      this.waiting -= n;
      if (this.offset === blockFrames) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    if (at < frames) {
      left.fill(0, at);
      if (right) right.fill(0, at);
      if (this.fed) this.starved += frames - at;
    }
    return true;
  }
}

if (typeof registerProcessor === "function") registerProcessor("marivo-output", MarivoOutput);
if (typeof module === "object" && module.exports) module.exports = {MarivoOutput, MOST_WAITING_FRAMES};
