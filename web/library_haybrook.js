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

  // The UI's drawing saves and restores the scissor box and the blend state around itself
  // every frame. The browser answers those reads only after a round trip to its GPU
  // process, which waits for everything drawn so far and for the page's own compositing on
  // the same thread: the game stalled there for up to a frame of the compositor (docs/web.md,
  // "The frame loop"). The context keeps them here instead, as the game sets them; they are
  // read from the browser once, when the cache starts.
  $hbGlStateCache: function(gl) {
    if (gl.hbStateCache) return;
    var read = gl.getParameter.bind(gl);
    var box = read(gl.SCISSOR_BOX);
    var kept = {};
    [gl.BLEND_SRC_RGB, gl.BLEND_DST_RGB, gl.BLEND_SRC_ALPHA, gl.BLEND_DST_ALPHA, gl.BLEND_EQUATION_RGB,
     gl.BLEND_EQUATION_ALPHA].forEach(function(name) { kept[name] = read(name); });
    var scissor = gl.scissor.bind(gl), blendFunc = gl.blendFunc.bind(gl),
        blendFuncSeparate = gl.blendFuncSeparate.bind(gl), blendEquation = gl.blendEquation.bind(gl),
        blendEquationSeparate = gl.blendEquationSeparate.bind(gl);
    gl.scissor = function(x, y, w, h) { box[0] = x; box[1] = y; box[2] = w; box[3] = h; scissor(x, y, w, h); };
    gl.blendFunc = function(src, dst) {
      kept[gl.BLEND_SRC_RGB] = kept[gl.BLEND_SRC_ALPHA] = src;
      kept[gl.BLEND_DST_RGB] = kept[gl.BLEND_DST_ALPHA] = dst;
      blendFunc(src, dst);
    };
    gl.blendFuncSeparate = function(srcRgb, dstRgb, srcAlpha, dstAlpha) {
      kept[gl.BLEND_SRC_RGB] = srcRgb; kept[gl.BLEND_DST_RGB] = dstRgb;
      kept[gl.BLEND_SRC_ALPHA] = srcAlpha; kept[gl.BLEND_DST_ALPHA] = dstAlpha;
      blendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
    };
    gl.blendEquation = function(mode) {
      kept[gl.BLEND_EQUATION_RGB] = kept[gl.BLEND_EQUATION_ALPHA] = mode;
      blendEquation(mode);
    };
    gl.blendEquationSeparate = function(rgb, alpha) {
      kept[gl.BLEND_EQUATION_RGB] = rgb; kept[gl.BLEND_EQUATION_ALPHA] = alpha;
      blendEquationSeparate(rgb, alpha);
    };
    gl.getParameter = function(name) {
      if (name === gl.SCISSOR_BOX) return new Int32Array(box);
      if (name in kept) return kept[name];
      return read(name);
    };
    gl.hbStateCache = true;
  },

  // The player's loop gives each frame to the browser here: with `paced`, until the browser's
  // next animation frame (the frame drawn is shown meanwhile); else (frames back to back,
  // the keyboard autopilot) only until it has drawn. Either way the next frame starts only
  // once the GPU has finished the frame before this one (a fence, asked without waiting):
  // with nothing in the frame that waits for the GPU (above), the game would otherwise queue
  // frames faster than the browser draws them and stall for seconds when its queue is full.
  // Programs without ASYNCIFY (the tests under node) have no window to wait for and return
  // at once. The page's frame times are kept for its measurements (Module.hbFrameTimes,
  // milliseconds since the page opened).
  hb_give_frame__deps: ['$hbGlStateCache'],
  hb_give_frame: function(paced) {
    if (typeof Asyncify === 'undefined' || typeof requestAnimationFrame === 'undefined') return;
    var times = Module['hbFrameTimes'] || (Module['hbFrameTimes'] = []);
    if (times.length < 100000) times.push(performance.now());
    var gl = typeof GLctx !== 'undefined' ? GLctx : null;
    var before = null;
    if (gl && gl.fenceSync) {
      hbGlStateCache(gl);
      // A fence of a context since replaced (the window made again) would never pass here.
      var last = Module['hbFence'];
      before = last && last.gl === gl ? last.sync : null;
      Module['hbFence'] = {gl: gl, sync: gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0)};
      gl.flush();
    }
    var drawn = function() {
      return !before || gl.isContextLost() || gl.getSyncParameter(before, gl.SYNC_STATUS) === gl.SIGNALED;
    };
    Asyncify.handleSleep(function(wakeUp) {
      var next = function() {
        if (!drawn()) { wait(); return; }
        if (before) gl.deleteSync(before);
        wakeUp();
      };
      var wait = paced ? function() { requestAnimationFrame(next); } : function() { setTimeout(next, 0); };
      wait();
    });
  },

  // What the player shows after each frame, for the page's tests to read (Module.hbPlayer):
  // the scene, the driven vehicle's speed, whether the touch controls are up, fingers down.
  hb_page_player: function(scene, speedKmh, touchShown, touches) {
    Module['hbPlayer'] = {scene: UTF8ToString(scene), speedKmh: speedKmh, touchShown: !!touchShown, touches: touches};
  },
});
