'use strict';
// Pictures of level 1 with the touch controls up in the page, a finger on the throttle pedal
// and one on the right arrow: docs/gallery/web-touch-WxH.png at 1280x720 and a phone's 844x390.
//   node touch_shots.js http://127.0.0.1:8021/ OUT_DIR     (the page served by tools/web)
const puppeteer = require('puppeteer-core');
const base = process.argv[2], out = process.argv[3];
const sizes = [[1280, 720], [844, 390]];
const sleep = ms => new Promise(r => setTimeout(r, ms));
(async () => {
  const b = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader']});
  for (const [w, h] of sizes) {
    const p = await b.newPage();
    await p.setViewport({width: w, height: h, hasTouch: true});
    await p.goto(base + 'index.html?args=--memory-prefs');
    const s = Math.min(w / 1280, h / 720);
    const at = (ax, ay, x, y) => [ax * w + x * s, h - (ay * h + y * s)];
    const shown = () => p.evaluate(() => (window.Module && Module.hbPlayer) || {});
    const until = async test => { for (let k = 0; k < 400; ++k) { if (test(await shown())) return; await sleep(250); } throw new Error('timeout ' + JSON.stringify(await shown())); };
    await until(x => x.scene === 'MainMenu'); await sleep(1000);
    await p.touchscreen.tap(...at(0.5, 0.58, 0, 0));
    await until(x => x.scene === 'LevelSelection'); await sleep(2000);
    await p.touchscreen.tap(...at(0.2, 1, 0, -195));
    await until(x => x.scene === 'Level1'); await sleep(3000);
    await p.touchscreen.tap(...at(0.5, 0.5, 0, -190));
    await until(x => x.touchShown);
    const pedal = await p.touchscreen.touchStart(...at(1, 0.52, -80, 0));
    const arrow = await p.touchscreen.touchStart(...at(0, 0, 270, 260));
    await sleep(2500);
    console.log(w + 'x' + h + ' ' + JSON.stringify(await shown()));
    await p.screenshot({path: out + '/web-touch-' + w + 'x' + h + '.png'});
    await arrow.end(); await pedal.end();
    await p.close();
  }
  await b.close();
})().catch(e => { console.log(String(e.stack || e)); process.exit(1); });
