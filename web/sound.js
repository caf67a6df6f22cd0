// The sound: the speaker's square wave and the bell on WebAudio, as the
// window's sound plays them; the program's host hands over the volume, the
// fades and the bell (src/device/speaker.h) when it starts.
'use strict';
const Pentra2Sound = function () {
  const kAudioLead = 0.05;  // seconds the sound is scheduled ahead of the program's clock
  const audio = { ctx: null, tone: null, bell: null, offset: null };
  let settings = null;
  const schedule = [];  // {atMs, hz} of every change of the tone
  const toneLog = [];   // the lines of pentra2-headless --tones

  function tuneBell() {
    if (audio.bell && settings) audio.bell.oscillator.frequency.value = settings.bellHz;
  }

  // Needs a gesture of the user, in whose handler it is called.
  function open() {
    if (audio.ctx) return;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    try {
      audio.ctx = new AudioContext();
      const voice = () => {
        const oscillator = audio.ctx.createOscillator();
        oscillator.type = 'square';
        const gain = audio.ctx.createGain();
        gain.gain.value = 0;
        oscillator.connect(gain).connect(audio.ctx.destination);
        oscillator.start();
        return { oscillator, gain };
      };
      audio.tone = voice();
      audio.bell = voice();
      tuneBell();
      audio.ctx.resume().catch(() => {});
    } catch (e) {
      audio.ctx = null;
    }
  }

  // {volume, rampSeconds, highestToneHz, bellHz, bellSeconds} from the host.
  function configure(given) {
    settings = given;
    tuneBell();
  }

  // The audio clock's time for a time of the page's clock, a little ahead.
  // The offset is kept while the two clocks run together, so intervals stay exact.
  function audioTimeOf(atMs) {
    const offset = audio.ctx.currentTime - performance.now() / 1000;
    if (audio.offset === null || Math.abs(offset - audio.offset) > 0.03) audio.offset = offset;
    return Math.max(audio.ctx.currentTime, atMs / 1000 + audio.offset + kAudioLead);
  }

  function tone(atMs, hz) {
    schedule.push({ atMs, hz });
    if (!audio.ctx) return;
    const t = audioTimeOf(atMs);
    const { oscillator, gain } = audio.tone;
    gain.gain.cancelScheduledValues(t);
    gain.gain.setValueAtTime(gain.gain.value, t);
    if (hz > 0 && hz <= settings.highestToneHz) {
      oscillator.frequency.setValueAtTime(hz, t);
      gain.gain.linearRampToValueAtTime(settings.volume, t + settings.rampSeconds);
    } else {
      gain.gain.linearRampToValueAtTime(0, t + settings.rampSeconds);
    }
  }

  function bell() {
    if (!audio.ctx) return;
    const t = audio.ctx.currentTime;
    const { gain } = audio.bell;
    const { volume, rampSeconds, bellSeconds } = settings;
    gain.gain.setValueAtTime(0, t);
    gain.gain.linearRampToValueAtTime(volume, t + rampSeconds);
    gain.gain.setValueAtTime(volume, t + bellSeconds);
    gain.gain.linearRampToValueAtTime(0, t + bellSeconds + rampSeconds);
  }

  return {
    open, configure, tone, bell,
    logTone: (line) => toneLog.push(line),
    // A new run: both logs empty.
    reset: () => {
      schedule.length = 0;
      toneLog.length = 0;
    },
    toneLog: () => toneLog.slice(),
    schedule: () => schedule.map((e) => ({ ...e })),
  };
};
