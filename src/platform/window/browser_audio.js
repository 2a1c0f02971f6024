// The page's side of the window's sound (linked with --js-library).
//
// SDL's browser audio is script inside SDL's C code, and that script calls
// two of emscripten's own helpers, autoResumeAudioContext and dynCall.
// Script inside C cannot say what it needs, so the page would be linked
// without them and SDL's audio would stop the page at its first call. The
// functions below are called by the sound backend and declare both helpers
// as theirs, which links them in.
mergeInto(LibraryManager.library, {
  // Zero when the browser has no Web Audio at all. Otherwise sets up
  // resuming the sound at the player's first gesture, resting it while the
  // page is hidden, and the page's counts of mixed sound.
  glintora_audio_prepare__deps: ['$autoResumeAudioContext', '$dynCall'],
  glintora_audio_prepare: function () {
    if (typeof AudioContext === 'undefined' && typeof webkitAudioContext === 'undefined') return 0;
    // Browsers let a page's sound start only inside a gesture of the player.
    // SDL resumes on touchstart, which is not such a gesture everywhere (a
    // touch counts once the finger lifts), so the lift and the press resume
    // it too; as long as the context is suspended, each gesture tries again.
    var resume = function () {
      var sdl = Module['SDL2'];
      if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
    };
    ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (type) {
      window.addEventListener(type, resume, true);
    });
    // A page out of sight rests (no frames), and so does its sound: the
    // wheel's hum must not go on in a tab the player has left.
    var restedWhileHidden = false;
    document.addEventListener('visibilitychange', function () {
      var sdl = Module['SDL2'];
      var context = sdl && sdl.audioContext;
      if (!context) return;
      if (document.hidden && context.state === 'running') {
        restedWhileHidden = true;
        context.suspend();
      } else if (!document.hidden && restedWhileHidden) {
        restedWhileHidden = false;
        context.resume();
      }
    });
    // Frames of sound the game has mixed since the page opened, and how many
    // of them were not silence: the page can tell its sound really plays.
    Module['glintoraSound'] = { mixedFrames: 0, audibleFrames: 0 };
    return 1;
  },

  glintora_audio_mixed: function (frames, audible) {
    var counts = Module['glintoraSound'];
    counts.mixedFrames += frames;
    if (audible) counts.audibleFrames += frames;
  },
});
