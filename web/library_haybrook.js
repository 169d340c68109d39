// JavaScript the game's wasm calls: what emscripten 3.1.6's own library lacks, and the
// browser's side of the player's frame loop.
mergeInto(LibraryManager.library, {
  // SDL's web audio calls it: browsers hold an audio context suspended until the page is
  // touched or a key pressed, so the sound starts on the first of those.
  $autoResumeAudioContext: function(ctx, elements) {
    if (!elements) elements = [document, document.getElementById('canvas')];
    ['keydown', 'mousedown', 'touchstart'].forEach(function(event) {
      elements.forEach(function(element) {
        if (!element) return;
        element.addEventListener(event, function() {
          if (ctx.state === 'suspended') ctx.resume();
        }, {once: true});
      });
    });
  },

  // The player's loop waits here for the browser's next animation frame; the frame drawn
  // is shown meanwhile. Programs without ASYNCIFY (the tests under node) have no window to
  // wait for and return at once.
  hb_wait_animation_frame: function() {
    if (typeof Asyncify === 'undefined' || typeof requestAnimationFrame === 'undefined') return;
    Asyncify.handleSleep(function(wakeUp) {
      requestAnimationFrame(function() { wakeUp(); });
    });
  },
});
