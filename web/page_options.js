'use strict';
// The options a link may give the game (index.html?args=...): --memory-prefs, --keyboard and
// --autoplay A-B, nothing that names a file or a script. Shared by the page and its test.
function hbPageOptions(given) {
  const words = given ? given.trim().split(/\s+/).filter(w => w.length) : [];
  const args = [];
  for (let i = 0; i < words.length; ++i) {
    const w = words[i];
    if (w === '--memory-prefs' || w === '--keyboard') {
      if (!args.includes(w)) args.push(w);
    } else if (w === '--autoplay') {
      const levels = words[i + 1];
      const m = levels && /^(\d{1,2})-(\d{1,2})$/.exec(levels);
      if (!m) return {error: 'option --autoplay needs levels as A-B'};
      args.push(w, levels);
      ++i;
    } else {
      return {error: 'the page does not take the option "' + w + '": only --memory-prefs, --autoplay A-B and --keyboard'};
    }
  }
  return {args: args};
}
if (typeof module !== 'undefined') module.exports = {hbPageOptions};
