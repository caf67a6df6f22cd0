// The sound: the speaker's square wave and the bell on WebAudio, as the
// window's sound plays them; the program's host hands over the volume, the
// fades and the bell (src/device/speaker.h) when it starts. The audio
// context sleeps (is suspended) once it has been silent for a while; a tone
// or the bell wakes it, and what they play waits for it to run.
'use strict';
const Pentra2Sound = function () {
  const kAudioLead = 0.05;  // seconds the sound is scheduled ahead of the program's clock
  const kSleepAfterMs = 1000;  // silence before the context sleeps
  // awake: the context runs or was asked to; change: its last resume or
  // suspend; toneQuietAt, bellQuietAt: the audio times from which the tone
  // and the bell are silent (Infinity while a tone sounds).
  const audio = {
    ctx: null, tone: null, bell: null, offset: null,
    awake: false, change: Promise.resolve(), toneQuietAt: 0, bellQuietAt: 0, sleepTimer: null,
  };
  const waiting = [];   // what is to play once the context runs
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
      wake();
    } catch (e) {
      audio.ctx = null;
    }
  }

  function voice() {
    const oscillator = audio.ctx.createOscillator();
    oscillator.type = 'square';
    const gain = audio.ctx.createGain();
    gain.gain.value = 0;
    oscillator.connect(gain).connect(audio.ctx.destination);
    oscillator.start();
    return { oscillator, gain };
  }

  // The clocks part while the context sleeps: the offset is found again.
  function wake() {
    if (audio.awake) return;
    audio.awake = true;
    audio.change = audio.change.then(() => audio.ctx.resume()).then(() => { audio.offset = null; }, () => {});
  }

  function sleepWhenQuiet() {
    clearTimeout(audio.sleepTimer);
    const quietAt = Math.max(audio.toneQuietAt, audio.bellQuietAt);
    if (!Number.isFinite(quietAt)) return;
    const quietInMs = Math.max(0, quietAt - audio.ctx.currentTime) * 1000;
    audio.sleepTimer = setTimeout(() => {
      if (waiting.length > 0) return;
      if (audio.ctx.currentTime < quietAt) {
        sleepWhenQuiet();
        return;
      }
      audio.awake = false;
      audio.change = audio.change.then(() => audio.ctx.suspend()).catch(() => {});
    }, quietInMs + kSleepAfterMs);
  }

  function playWaiting() {
    if (!audio.tone) {
      audio.tone = voice();
      audio.bell = voice();
      tuneBell();
    }
    for (const play of waiting.splice(0)) play();
    sleepWhenQuiet();
  }

  // Plays once the context runs.
  function whenAwake(play) {
    if (!audio.ctx) return;
    clearTimeout(audio.sleepTimer);
    waiting.push(play);
    wake();
    if (waiting.length === 1) audio.change.then(playWaiting);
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

  function playTone(atMs, hz) {
    const t = audioTimeOf(atMs);
    const { oscillator, gain } = audio.tone;
    gain.gain.cancelScheduledValues(t);
    gain.gain.setValueAtTime(gain.gain.value, t);
    if (hz > 0 && hz <= settings.highestToneHz) {
      oscillator.frequency.setValueAtTime(hz, t);
      gain.gain.linearRampToValueAtTime(settings.volume, t + settings.rampSeconds);
      audio.toneQuietAt = Infinity;
    } else {
      gain.gain.linearRampToValueAtTime(0, t + settings.rampSeconds);
      audio.toneQuietAt = t + settings.rampSeconds;
    }
  }

  function tone(atMs, hz) {
    schedule.push({ atMs, hz });
    whenAwake(() => playTone(atMs, hz));
  }

  function ringBell() {
    const t = audio.ctx.currentTime;
    const { gain } = audio.bell;
    const { volume, rampSeconds, bellSeconds } = settings;
    gain.gain.setValueAtTime(0, t);
    gain.gain.linearRampToValueAtTime(volume, t + rampSeconds);
    gain.gain.setValueAtTime(volume, t + bellSeconds);
    gain.gain.linearRampToValueAtTime(0, t + bellSeconds + rampSeconds);
    audio.bellQuietAt = t + bellSeconds + rampSeconds;
  }

  return {
    open, configure, tone,
    bell: () => whenAwake(ringBell),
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
