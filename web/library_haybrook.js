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

  // A committed write of the store returns once the browser's storage has the file
  // (src/engine/store/store_sync.hpp): the page mounts IDBFS at Module.hbStoreDir. One sync
  // copies every changed file in one IndexedDB transaction, so the browser holds the store
  // as it was at one moment, a hot journal with it if there was one.
  hb_store_sync__deps: ['$FS'],
  hb_store_sync: function() {
    if (typeof Asyncify === 'undefined' || !Module['hbStoreDir']) return 0;
    return Asyncify.handleSleep(function(wakeUp) {
      FS.syncfs(false, function(err) {
        if (err) console.error('haybrook: the browser\'s storage refused the store: ' + err);
        if (Module['hbStoreSynced']) Module['hbStoreSynced'](!err);
        wakeUp(err ? 1 : 0);
      });
    });
  },

  // main's end, with its code, for the page to say why the game stopped.
  hb_page_ended: function(code) {
    if (Module['hbEnded']) Module['hbEnded'](code);
  },

  // The player's loop gives each frame to the browser here: with `paced`, until the browser's
  // next animation frame (the frame drawn is shown meanwhile); else (frames back to back,
  // the keyboard autopilot) only until it has drawn. Programs without ASYNCIFY (the tests
  // under node) have no window to wait for and return at once. The page's frame times are
  // kept for its measurements (Module.hbFrameTimes, milliseconds since the page opened).
  hb_give_frame: function(paced) {
    if (typeof Asyncify === 'undefined' || typeof requestAnimationFrame === 'undefined') return;
    var times = Module['hbFrameTimes'] || (Module['hbFrameTimes'] = []);
    if (times.length < 100000) times.push(performance.now());
    Asyncify.handleSleep(function(wakeUp) {
      if (paced) requestAnimationFrame(function() { wakeUp(); });
      else setTimeout(function() { wakeUp(); }, 0);
    });
  },

  // What the player shows after each frame, for the page's tests to read (Module.hbPlayer):
  // the scene, the driven vehicle's speed, whether the touch controls are up, fingers down.
  hb_page_player: function(scene, speedKmh, touchShown, touches) {
    Module['hbPlayer'] = {scene: UTF8ToString(scene), speedKmh: speedKmh, touchShown: !!touchShown, touches: touches};
  },
});
