// The page's side of the game's bridges (src/platform/engine/web_services_web.cpp).
mergeInto(LibraryManager.library, {
  // Evaluates a script in the page's global scope and answers its value as
  // JSON text (malloc'ed): "null" for undefined, functions and values JSON
  // cannot hold, and for a script that throws (shown as a warning).
  zibble_page_eval__deps: ["malloc"],
  zibble_page_eval: function (script) {
    var text = "null";
    try {
      var value = (0, eval)(UTF8ToString(script));
      if (typeof value === "bigint") value = Number(value);
      var json = JSON.stringify(value === undefined ? null : value);
      if (json !== undefined) text = json;
    } catch (e) {
      console.warn("zibble: page script failed: " + e);
    }
    var n = lengthBytesUTF8(text) + 1;
    var out = _malloc(n);
    stringToUTF8(text, out, n);
    return out;
  },

  // The mobile feature tags from the user agent: 1 iOS (iPadOS included),
  // 2 Android, 4 any mobile browser.
  zibble_page_mobile_kind: function () {
    var ua = navigator.userAgent || "";
    var ios = /iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 0);
    var android = /Android/.test(ua);
    var mobile = ios || android ||
      /Mobi|Tablet|Silk|Kindle|BlackBerry|Opera Mini|IEMobile/i.test(ua) ||
      !!(navigator.userAgentData && navigator.userAgentData.mobile);
    return (ios ? 1 : 0) | (android ? 2 : 0) | (mobile ? 4 : 0);
  },

  zibble_page_copy: function (text) {
    var s = UTF8ToString(text);
    try {
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(s).catch(function (e) {
          console.warn("zibble: the page's clipboard refused the text: " + e);
        });
      }
    } catch (e) {
      console.warn("zibble: no clipboard: " + e);
    }
  },

  // Opens a link in a new tab, which gets no hold on this page. (Asked for
  // with "noopener", the page would answer nothing, opened or not.)
  zibble_page_open: function (url) {
    try {
      var tab = window.open(UTF8ToString(url), "_blank");
      if (!tab) return 0;
      tab.opener = null;
      return 1;
    } catch (e) {
      return 0;
    }
  },

  zibble_page_can_vibrate: function () {
    return typeof navigator.vibrate === "function" ? 1 : 0;
  },

  zibble_page_vibrate: function (ms) {
    try {
      navigator.vibrate(ms);
    } catch (e) {
      // vibration refused: nothing to do
    }
  },

  // The screen's width (0) or height (1) in device pixels.
  zibble_page_screen_size: function (want_height) {
    var ratio = window.devicePixelRatio || 1;
    var s = window.screen || {};
    return Math.round((want_height ? s.height : s.width) * ratio) || 0;
  },
});
