// The PC speaker's bell: a 900 Hz square tone of 333 ms for each bell the
// game rang, 70 ms apart, from the count the game keeps, at the player's
// volume (none at 0). Browsers let a
// page make sound only after a key, so the sound output is made at the
// first one. It is suspended whenever no tone sounds: an output left
// running costs the browser about 3 % of a core in silence.
"use strict";

const zantik_bell = {
  frequency: 900,
  tone_s: 0.333,
  gap_s: 0.07,
  backlog: 8,        // bells beyond this many waiting are not played
  volume: 0.08,      // the gain of the bell as it always was
  volume_percent: 100,  // the player's volume (settings.js): 0 silent .. 100
  audio: null,
  played: 0,         // of the game's count, the bells begun so far
  next_free: 0,      // audio time when the next tone may begin
  sounding: 0,       // tones begun and not yet ended
  tones: [],         // {start, stop, ended} in audio seconds (tests)
  on_ring: null,     // called for every bell rung, sound or not (phone.js)

  // On every key: make the sound output, or wake it for tones waiting.
  wake() {
    if (this.audio === null) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      this.audio = new Context();
      if (this.sounding === 0) this.audio.suspend();
    } else if (this.sounding > 0 && this.audio.state === "suspended") {
      this.audio.resume();
    }
  },

  // Each frame: a tone for every bell rung since.
  follow(module) {
    const rung = module._web_bells();
    if (rung - this.played > this.backlog) this.played = rung - this.backlog;
    while (this.played < rung) {
      this.played++;
      if (this.on_ring) this.on_ring();
      this.ring();
    }
  },

  ring() {
    if (this.audio === null || this.volume_percent <= 0) return;
    const start = Math.max(this.audio.currentTime, this.next_free);
    const stop = start + this.tone_s;
    this.next_free = stop + this.gap_s;
    const tone = this.audio.createOscillator();
    tone.type = "square";
    tone.frequency.value = this.frequency;
    const gain = this.audio.createGain();
    gain.gain.value = this.volume * this.volume_percent / 100;
    tone.connect(gain).connect(this.audio.destination);
    const record = { start, stop, ended: 0, gain: gain.gain.value };
    tone.onended = () => {
      record.ended = this.audio.currentTime;
      this.sounding--;
      if (this.sounding === 0) this.audio.suspend();
    };
    this.tones.push(record);
    this.sounding++;
    this.audio.resume();
    tone.start(start);
    tone.stop(stop);
  },
};
