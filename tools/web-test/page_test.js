'use strict';
// The game's page in headless chromium (WebGL 2 on SwiftShader), driven by puppeteer-core:
//   node page_test.js BUILD_DIR            the page's tests; exits 1 on a failure
//   node page_test.js BUILD_DIR --measure  load time, frame times and download size (bench/web.md)
//   node page_test.js BUILD_DIR --only=services   only the tilt, share and "More games" cases
// BUILD_DIR is build/web. SwiftShader draws slowly, so the playing tests use a small window.
const puppeteer = require('puppeteer-core');
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {hbPageOptions} = require('../../web/page_options.js');

const root = path.resolve(process.argv[2] || 'build/web');
const measure = process.argv.includes('--measure');
const only = (process.argv.find(a => a.startsWith('--only=')) || '').slice('--only='.length);
const chromium = process.env.HB_CHROMIUM || '/usr/bin/chromium';
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
               '.webmanifest': 'application/manifest+json'};

function serve() {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://page').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    fs.readFile(file, (err, data) => {
      if (err || !file.startsWith(root)) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, {'content-type': types[path.extname(file)] || 'application/octet-stream'});
      res.end(data);
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function browser(profile) {
  return puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required'],
  });
}

function url(base, args) {
  return base + 'index.html' + (args === undefined ? '' : '?args=' + encodeURIComponent(args));
}

async function open(b, address, width, height, lines) {
  const p = await b.newPage();
  await p.setViewport({width, height});
  p.on('console', m => { lines.push(m.text()); if (process.env.HB_VERBOSE) console.log('page: ' + m.text()); });
  p.on('pageerror', e => lines.push('pageerror: ' + e.message));
  await p.goto(address);
  return p;
}

const state = p => p.evaluate(() => window.haybrook);
// Polled from here, not in the page: a long frame of the game (a level's load) must not end the wait.
async function ended(p, minutes) {
  const until = Date.now() + minutes * 60000;
  let last = '';
  while (Date.now() < until) {
    try {
      const s = await p.evaluate(() => window.haybrook);
      if (s && (s.ended !== null || s.refused !== null)) return s;
    } catch (e) {
      if (String(e) !== last) console.log('note: ' + (last = String(e)) + ' at ' + p.url());
    }
    await sleep(1000);
  }
  throw new Error('the game did not end in ' + minutes + ' min at ' + p.url());
}
const sleep = ms => new Promise(r => setTimeout(r, ms));

// A screenshot is not blank when it has many colours, not one fill.
function colours(png) {
  // The PNG is decoded roughly: distinct byte triples of the inflated image data.
  let at = 8, chunks = [];
  while (at < png.length) {
    const len = png.readUInt32BE(at), type = png.toString('ascii', at + 4, at + 8);
    if (type === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const seen = new Set();
  for (let i = 0; i + 3 < raw.length && seen.size < 5000; i += 97) seen.add(raw.readUIntBE(i, 3));
  return seen.size;
}

const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}

// Touch, on a touch screen's page: a tap presses the menu's buttons into level 1, where the
// touch controls come up and a finger held on the throttle pedal drives the tractor. The game
// tells the page what it shows (Module.hbPlayer); the places are those of the 1280x720
// canvas at half scale.
async function touchPlay(b, base) {
  const p = await b.newPage();
  await p.setViewport({width: 640, height: 360, hasTouch: true});
  p.on('pageerror', e => console.log('pageerror: ' + e.message));
  await p.goto(url(base, '--memory-prefs'));
  const shown = () => p.evaluate(() => (window.Module && Module.hbPlayer) || null);
  const until = async (what, test, seconds) => {
    for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(250)) {
      const s = await shown();
      if (s && test(s)) return s;
    }
    throw new Error('touch: no ' + what + ' in ' + seconds + ' s: ' + JSON.stringify(await shown()));
  };
  try {
    await until('main menu', s => s.scene === 'MainMenu', 90);
    await sleep(1000);
    await p.touchscreen.tap(320, 151); // Play
    await until('level selection after a tap on Play', s => s.scene === 'LevelSelection', 30);
    check(true, 'a tap on Play opens the level selection');
    await sleep(2000);
    await p.touchscreen.tap(128, 98); // level 1
    await until('level 1 after a tap on its button', s => s.scene === 'Level1', 120);
    await sleep(3000);
    check(!(await shown()).touchShown, 'no touch controls over the instruction panel');
    await p.touchscreen.tap(320, 275); // the instruction panel's OK
    await until('touch controls after the instruction panel', s => s.touchShown, 30);
    const pedal = await p.touchscreen.touchStart(600, 175); // the throttle pedal
    const held = await until('fingers down', s => s.touches > 0, 10);
    const driving = await until('tractor moving', s => s.speedKmh > 3, 60);
    await pedal.end();
    check(held.touches === 1 && driving.speedKmh > 3,
          'a finger on the throttle pedal drives the tractor (' + driving.speedKmh.toFixed(1) + ' km/h)');
    await p.screenshot({path: path.join(root, 'page_touch.png')});
  } catch (e) {
    check(false, String(e.message || e));
  }
  await p.close();
}

async function tests(base) {
  if (only === 'services') return servicesInABrowser(base);
  // The options a link may give: a table of what the page takes and what it refuses.
  const table = [
    ['', []], ['--memory-prefs', ['--memory-prefs']], ['--autoplay 1-3 --keyboard', ['--autoplay', '1-3', '--keyboard']],
    ['--prefs /tmp/x.db', null], ['--script s.txt', null], ['--autoplay', null], ['--autoplay 1-3;x', null],
    ['--assets /', null], ['--keyboard --headless', null],
  ];
  for (const [given, wanted] of table) {
    const got = hbPageOptions(given);
    check(wanted ? JSON.stringify(got.args) === JSON.stringify(wanted) : !!got.error,
          'the page ' + (wanted ? 'takes' : 'refuses') + ' "' + given + '"');
  }

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'haybrook-page-'));
  const b = await browser(profile);
  try {
    const lines = [];
    const refused = await open(b, url(base, '--memory-prefs --prefs /etc/passwd'), 320, 180, lines);
    await refused.waitForFunction(() => window.haybrook.refused !== null, {timeout: 20000});
    const r = await state(refused);
    check(/does not take the option "--prefs"/.test(r.refused) && r.ended === null,
          'an option a link must not set is refused on the page: ' + r.refused);
    await refused.close();

    // The menu is drawn.
    const menu = await open(b, url(base), 640, 360, lines);
    await menu.waitForFunction(() => window.haybrook.firstFrameMs !== null, {timeout: 60000});
    await sleep(12000); // past the splash
    const shot = await menu.screenshot({path: path.join(root, 'page_menu.png')});
    check(colours(shot) > 50, 'the page draws the menu (' + colours(shot) + ' colours sampled)');

    // The GL state the page keeps for the UI (docs/web.md, "The frame loop") is the browser's:
    // as the game left it, then after each setter, given values no frame uses. All in one
    // task, the game's own state put back before its next frame.
    const kept = await menu.evaluate(() => {
      const gl = GLctx, real = name => WebGL2RenderingContext.prototype.getParameter.call(gl, name);
      const names = {SCISSOR_BOX: gl.SCISSOR_BOX, BLEND_SRC_RGB: gl.BLEND_SRC_RGB, BLEND_DST_RGB: gl.BLEND_DST_RGB,
                     BLEND_SRC_ALPHA: gl.BLEND_SRC_ALPHA, BLEND_DST_ALPHA: gl.BLEND_DST_ALPHA,
                     BLEND_EQUATION_RGB: gl.BLEND_EQUATION_RGB, BLEND_EQUATION_ALPHA: gl.BLEND_EQUATION_ALPHA};
      const differ = when => Object.entries(names).filter(([, n]) => String(gl.getParameter(n)) !== String(real(n)))
                                   .map(([k]) => when + ': ' + k);
      const saved = Object.values(names).map(real);
      const wrong = differ('as the game left it');
      const setters = [
        ['scissor', () => gl.scissor(3, 5, 7, 11)],
        ['blendFuncSeparate', () => gl.blendFuncSeparate(gl.SRC_COLOR, gl.DST_COLOR, gl.ONE_MINUS_SRC_ALPHA, gl.CONSTANT_ALPHA)],
        ['blendFunc', () => gl.blendFunc(gl.DST_ALPHA, gl.ONE_MINUS_DST_COLOR)],
        ['blendEquationSeparate', () => gl.blendEquationSeparate(gl.FUNC_SUBTRACT, gl.MAX)],
        ['blendEquation', () => gl.blendEquation(gl.FUNC_REVERSE_SUBTRACT)],
      ];
      for (const [what, set] of setters) { set(); wrong.push(...differ('after ' + what)); }
      gl.scissor(...saved[0]);
      gl.blendFuncSeparate(saved[1], saved[2], saved[3], saved[4]);
      gl.blendEquationSeparate(saved[5], saved[6]);
      wrong.push(...differ('put back'));
      return {cached: !!gl.hbStateCache, wrong};
    });
    check(kept.cached && kept.wrong.length === 0,
          'the page keeps the UI\'s scissor box and blend state as the browser has them' +
          (kept.cached ? '' : ': no cache on the context') + (kept.wrong.length ? ': ' + kept.wrong.join(', ') : ''));

    // A second tab is refused while the first holds the progress, and the first goes on.
    const second = await open(b, url(base), 320, 180, lines);
    await second.waitForFunction(() => window.haybrook.refused !== null, {timeout: 20000});
    check(/already open in another tab/.test((await state(second)).refused), 'a second tab is refused');
    await second.close();
    check((await state(menu)).refused === null, 'the first tab plays on');

    // Once loaded it plays offline: the service worker answers from its cache.
    await menu.evaluate(() => navigator.serviceWorker.ready);
    await menu.setOfflineMode(true);
    try {
      await menu.reload();
      await menu.waitForFunction(() => window.haybrook.firstFrameMs !== null, {timeout: 60000});
      await sleep(12000); // past the splash
      const offline = await menu.screenshot();
      check(colours(offline) > 50 && (await state(menu)).refused === null,
            'offline, a reload still draws the menu (' + colours(offline) + ' colours sampled)');
    } finally {
      await menu.setOfflineMode(false);
    }
    await menu.close();

    await touchPlay(b, base);

    // The keyboard autopilot plays levels 1 to 3 in the page; every save is synced.
    lines.length = 0;
    const play = await open(b, url(base, '--autoplay 1-3 --keyboard'), 320, 180, lines);
    await ended(play, 20);
    const done = lines.filter(l => /^level=\d+ /.test(l));
    const s = await state(play);
    check(s.ended === 0 && done.length === 3 && done.every(l => /result=complete/.test(l)),
          'the keyboard autopilot completes levels 1 to 3: ' + done.join(' | '));
    check(s.synced > 0 && s.syncFailed === 0, 'the saves were synced to the browser (' + s.synced + ')');

    // A reload keeps "LevelUnlocked": level 4 opens (a fresh farm refuses it).
    lines.length = 0;
    await play.goto(url(base, '--autoplay 4-4 --keyboard'));
    await sleep(8000);
    const after = await state(play);
    check(after.refused === null && !lines.some(l => /is not open on this farm/.test(l)),
          'a reload keeps LevelUnlocked: level 4 is open');
    await play.close();

    // Damaged data is refused on the page, never taken as progress.
    const harm = await open(b, url(base, '--memory-prefs'), 320, 180, lines);
    await harm.waitForFunction(() => window.haybrook.firstFrameMs !== null, {timeout: 60000});
    await harm.evaluate(() => new Promise((resolve, reject) => {
      FS.mkdir('/save');
      FS.mount(FS.filesystems.IDBFS, {}, '/save');
      FS.syncfs(true, () => {
        const db = FS.readFile('/save/haybrook.db');
        db.fill(0x5a, 2048, 4096); // a page of the store overwritten
        FS.writeFile('/save/haybrook.db', db);
        FS.syncfs(false, err => (err ? reject(err) : resolve()));
      });
    }));
    await harm.goto(url(base));
    await ended(harm, 2);
    const h = await state(harm);
    check(h.ended !== 0 && /preference store|damaged|not a database/i.test(h.refused || '') &&
          /clear this site's data/.test(h.refused) && !/--prefs|move it aside/.test(h.refused),
          'a damaged store is refused on the page, with what a browser player can do: ' + h.refused);
    await harm.close();
  } finally {
    await b.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }

  await servicesInABrowser(base);

  // A fresh farm does not have level 4 open: the reload's check above means something.
  const fresh = fs.mkdtempSync(path.join(os.tmpdir(), 'haybrook-page-'));
  const c = await browser(fresh);
  try {
    const lines = [];
    const p = await open(c, url(base, '--autoplay 4-4 --keyboard'), 320, 180, lines);
    await ended(p, 2);
    check(lines.some(l => /is not open on this farm/.test(l)), 'a fresh farm refuses level 4');
  } finally {
    await c.close();
    fs.rmSync(fresh, {recursive: true, force: true});
  }
}

// The window's 1280x720 reference canvas, as the scenes place their buttons (x from the
// left, y from the bottom), at a page of that shape.
function at(p, x, y) {
  const v = p.viewport(), k = Math.min(v.width / 1280, v.height / 720);
  return p.mouse.click(v.width / 2 + (x - 640) * k, v.height / 2 - (y - 360) * k);
}
async function waitFor(p, test, seconds, arg) {
  try {
    await p.waitForFunction(test, {timeout: seconds * 1000, polling: 250}, arg);
    return true;
  } catch (e) {
    return false;
  }
}

// The browser's services: Share through its share sheet (a recording double) or, without
// one, the game's notice; "More games" opens a new tab (window.open, recorded).
async function serviceTests(b, base) {
  const lines = [];
  for (const sheet of [true, false]) {
    const p = await b.newPage();
    await p.setViewport({width: 640, height: 360});
    p.on('console', m => lines.push(m.text()));
    await p.evaluateOnNewDocument(sheet => {
      window.hbShared = [];
      window.hbOpened = [];
      if (sheet) navigator.share = data => { window.hbShared.push(data); return Promise.resolve(); };
      else delete Navigator.prototype.share;
      window.open = (address, target) => { window.hbOpened.push([address, target]); return null; };
    }, sheet);
    await p.goto(url(base, '--memory-prefs'));
    await p.waitForFunction(() => window.haybrook.firstFrameMs !== null, {timeout: 60000});
    await sleep(12000); // past the splash
    await at(p, 640, 0.47 * 720); // the menu's Share
    if (sheet) {
      await waitFor(p, () => window.hbShared.length > 0, 10);
      const shared = await p.evaluate(() => window.hbShared);
      const s = await state(p);
      check(shared.length === 1 && shared[0].title === 'Haybrook' && /^https?:\/\/\S+ /.test(shared[0].text) &&
            !/share sheet/.test(s.notice),
            'Share opens the browser\'s share sheet with the title and the address: ' + JSON.stringify(shared));
    } else {
      const told = await waitFor(p, () => /Shared through the share sheet/.test(window.haybrook.notice), 10);
      check(told && (await p.evaluate(() => window.hbShared.length)) === 0,
            'without a share sheet, Share shows the notice: ' + (await state(p)).notice);
      await at(p, 640, 0.58 * 720); // Play: the level selection
      await sleep(5000);
      await at(p, 580, 90); // More games
      await waitFor(p, () => window.hbOpened.length > 0, 10);
      const opened = await p.evaluate(() => window.hbOpened);
      check(opened.length === 1 && opened[0][0] === 'https://www.example.com/haybrook/more' && opened[0][1] === '_blank' &&
            /Opening in your browser/.test((await state(p)).notice),
            '"More games" opens its address in a new tab: ' + JSON.stringify(opened));
    }
    await p.close();
  }
}

// Tilt: in the tilt mode the phone's orientation steers; without a reading the mouse does
// and the window says so.
async function tiltTests(b, base) {
  const lines = [];
  const p = await open(b, url(base, '--memory-prefs --autoplay 1-1 --keyboard'), 640, 360, lines);
  // Level 1 in play (the game tells the page): its panel is gone, the steering button free.
  const playing = await waitFor(p, () => window.haybrook.screens.some(s => s.scene === 'Level1' && s.play), 180);
  check(playing, 'level 1 is in play in the page');
  await at(p, 116, 38); // the steering button: the wheel,
  await sleep(1000);
  await at(p, 116, 38); // then tilt
  const told = await waitFor(p, () => /no tilt sensor/i.test(window.haybrook.notice), 10);
  check(told, 'without a tilt sensor the tilt mode says the mouse steers: ' + (await state(p)).notice);
  const steered = [];
  for (const gamma of [20, -20, 0]) {
    await p.evaluate(gamma => window.dispatchEvent(new DeviceOrientationEvent('deviceorientation',
                                                                               {alpha: 0, beta: 0, gamma})), gamma);
    await waitFor(p, g => (g > 0 ? window.haybrook.steer > 0.1 : g < 0 ? window.haybrook.steer < -0.1 :
                                                                  window.haybrook.steer === 0), 10, gamma);
    steered.push((await state(p)).steer);
  }
  check(steered[0] > 0.1 && steered[1] < -0.1 && steered[2] === 0,
        'the orientation steers the tilt mode (lean 20, -20, 0 degrees): ' + steered.map(x => x.toFixed(2)).join(' '));
  await p.close();

  // A phone's browser that asks for the sensor, and the player says no at the first touch:
  // the window says the tilt is not allowed (not that there is no sensor) and, as a finger
  // moves no mouse, points to the other steering modes.
  const q = await b.newPage();
  await q.setViewport({width: 640, height: 360, hasTouch: true});
  q.on('pageerror', e => lines.push('pageerror: ' + e.message));
  await q.evaluateOnNewDocument(() => {
    window.hbAsked = 0;
    DeviceOrientationEvent.requestPermission = () => { window.hbAsked++; return Promise.resolve('denied'); };
  });
  await q.goto(url(base, '--memory-prefs --autoplay 1-1 --keyboard'));
  check(await waitFor(q, () => window.haybrook.screens.some(s => s.scene === 'Level1' && s.play), 180),
        'level 1 is in play in the page that asks for the sensor');
  const steering = {x: 320 + (116 - 640) / 2, y: 180 - (38 - 360) / 2}; // at half scale
  await q.touchscreen.tap(steering.x, steering.y); // the wheel (the first touch asks),
  await sleep(1000);
  await q.touchscreen.tap(steering.x, steering.y); // then tilt
  const refused = await waitFor(q, () => /tilt not allowed/i.test(window.haybrook.notice), 10);
  const s = await state(q);
  check(refused && !/no tilt sensor/i.test(s.notice) && /Steering button/.test(s.notice) &&
        (await q.evaluate(() => window.hbAsked)) === 1,
        'a refused sensor permission says the tilt is not allowed (asked once, at the first touch): ' + s.notice);
  await q.close();
}

async function servicesInABrowser(base) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'haybrook-page-'));
  const b = await browser(profile);
  try {
    await serviceTests(b, base);
    await tiltTests(b, base);
  } finally {
    await b.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

function percentile(sorted, q) {
  return sorted[Math.max(1, Math.ceil(q * sorted.length)) - 1];
}

// The page's frames: the first drawn (the splash) and the main menu's first, five fresh
// loads; then each level's first frames in play, the keyboard autopilot driving, at 1280x720;
// the download, gzipped. HB_MEASURE_STORE names a store file (made natively, its levels open)
// the levels are played from; without it only level 1 opens. Screenshots with HB_SHOTS=DIR.
async function measurements(base) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'haybrook-page-'));
  const b = await browser(profile);
  const shots = process.env.HB_SHOTS;
  const half = {x: 0, y: 0, width: 1280, height: 720, scale: 0.5}; // the screenshots, small
  const inPlayFrames = Number(process.env.HB_MEASURE_FRAMES || 1200); // 20 s of game time at the fixed step
  try {
    const lines = [];
    const first = [], menu = [];
    for (let k = 0; k < 5; ++k) {
      const p = await open(b, url(base, '--memory-prefs'), 1280, 720, lines);
      await p.waitForFunction(() => window.haybrook.screens.some(s => s.scene === 'MainMenu'),
                              {timeout: 60000, polling: 100});
      first.push(await p.evaluate(() => Module.hbFrameTimes[0]));
      menu.push(await p.evaluate(() => window.haybrook.screens.find(s => s.scene === 'MainMenu').ms));
      if (k === 0 && shots) {
        await sleep(1500);
        await p.screenshot({path: path.join(shots, 'web-menu.png'), clip: half});
      }
      await p.close();
    }
    const median = xs => xs.slice().sort((x, y) => x - y)[Math.floor(xs.length / 2)];
    console.log('page load to the first drawn frame (the splash), ms: ' + first.map(x => x.toFixed(0)).join(' ') +
                ' median ' + median(first).toFixed(0));
    console.log('page load to the first main-menu frame, ms: ' + menu.map(x => x.toFixed(0)).join(' ') +
                ' median ' + median(menu).toFixed(0));
    if (shots) {
      const p = await open(b, url(base, '--memory-prefs'), 390, 844, lines);
      await sleep(4000);
      await p.screenshot({path: path.join(shots, 'web-portrait.png')});
      await p.close();
    }

    const store = process.env.HB_MEASURE_STORE;
    if (store) {
      const p = await open(b, url(base, '--memory-prefs'), 320, 180, lines);
      await p.waitForFunction(() => window.haybrook.firstFrameMs !== null, {timeout: 60000});
      await p.evaluate(bytes => new Promise((resolve, reject) => {
        FS.mkdir('/save');
        FS.mount(FS.filesystems.IDBFS, {}, '/save');
        FS.syncfs(true, () => {
          FS.writeFile('/save/haybrook.db', new Uint8Array(bytes));
          FS.syncfs(false, err => (err ? reject(err) : resolve()));
        });
      }), Array.from(fs.readFileSync(store)));
      await p.close();
    }
    for (const level of store ? [1, 5, 11, 13] : [1]) {
      const p = await open(b, url(base, (store ? '' : '--memory-prefs ') + '--autoplay ' + level + '-' + level +
                                  ' --keyboard'), 1280, 720, lines);
      const inPlay = () => window.haybrook.screens.find(s => s.play && /^Level/.test(s.scene));
      await p.waitForFunction(inPlay, {timeout: 300000, polling: 500});
      const from = await p.evaluate(inPlay);
      // The page's own rendering updates meanwhile: frames the game queues faster than the
      // browser shows them would not count here.
      await p.evaluate(() => {
        window.hbShown = [];
        const tick = t => { window.hbShown.push(t); if (window.hbShown.length < 100000) requestAnimationFrame(tick); };
        requestAnimationFrame(tick);
      });
      await p.waitForFunction((from, n) => Module.hbFrameTimes.filter(t => t >= from.ms).length > n ||
                                            window.haybrook.ended !== null, {timeout: 600000, polling: 1000},
                              from, inPlayFrames);
      if (level === 1 && shots) await p.screenshot({path: path.join(shots, 'web-level1.png'), clip: half});
      const times = await p.evaluate((from, n) => Module.hbFrameTimes.filter(t => t >= from.ms).slice(0, n + 1),
                                     from, inPlayFrames);
      const shown = await p.evaluate((first, last) => window.hbShown.filter(t => t >= first && t <= last).length,
                                     times[0], times[times.length - 1]);
      const gaps = [];
      for (let i = 0; i + 1 < times.length; ++i) gaps.push(times[i + 1] - times[i]);
      gaps.sort((x, y) => x - y);
      const seconds = (times[times.length - 1] - times[0]) / 1000;
      console.log('level=' + level + ' frame_ms_p50=' + percentile(gaps, 0.5).toFixed(1) + ' frame_ms_p95=' +
                  percentile(gaps, 0.95).toFixed(1) + ' frame_ms_p99=' + percentile(gaps, 0.99).toFixed(1) +
                  ' frames=' + gaps.length + ' game_fps=' + (gaps.length / seconds).toFixed(1) +
                  ' page_updates_per_s=' + (shown / seconds).toFixed(1));
      await p.close();
    }
  } finally {
    await b.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  let all = 0;
  for (const f of ['play.wasm', 'play.data', 'play.js', 'index.html', 'page_options.js', 'sw.js']) {
    const data = fs.readFileSync(path.join(root, f));
    const gz = zlib.gzipSync(data, {level: 9}).length;
    all += gz;
    console.log(f + ': ' + (data.length / 1e6).toFixed(2) + ' MB, ' + (gz / 1e6).toFixed(2) + ' MB gzipped');
  }
  console.log('in all, gzipped: ' + (all / 1e6).toFixed(2) + ' MB');
}

serve().then(async server => {
  const base = 'http://127.0.0.1:' + server.address().port + '/';
  try {
    if (measure) await measurements(base);
    else await tests(base);
  } catch (e) {
    failures.push(String(e && e.stack || e));
    console.log('FAIL ' + (e && e.stack || e));
  }
  server.close();
  if (!measure) console.log(failures.length ? failures.length + ' failed' : 'all passed');
  process.exit(failures.length ? 1 : 0);
});
