// The page's side of the web build's HTTP client (src/platform/http/http_client_web.cpp):
// one fetch per transfer with a time-out, a byte limit while the body streams
// in, no redirects followed. Each end is reported to zibble_http_ended.
mergeInto(LibraryManager.library, {
  $ZibbleFetch: { active: {} },

  // Headers arrive as a JSON array of [name, value] pairs.
  zibble_http_fetch__deps: ["$ZibbleFetch", "malloc", "free"],
  zibble_http_fetch: function (id, method, url, headers_json, body, body_len, send_body,
                               timeout_ms, max_bytes) {
    var controller = new AbortController();
    var state = { controller: controller, timedOut: false, done: false, timer: 0 };
    ZibbleFetch.active[id] = state;
    // failure: 0 none, 1 time-out, 2 no connection, 3 too large, 4 other
    var report = function (failure, status, bytes, error) {
      if (state.done) return;
      state.done = true;
      clearTimeout(state.timer);
      delete ZibbleFetch.active[id];
      var len = bytes ? bytes.length : 0;
      var ptr = len ? _malloc(len) : 0;
      if (ptr) HEAPU8.set(bytes, ptr);
      var errLen = lengthBytesUTF8(error) + 1;
      var errPtr = _malloc(errLen);
      stringToUTF8(error, errPtr, errLen);
      _zibble_http_ended(id, failure, status, ptr, len, errPtr);
      if (ptr) _free(ptr);
      _free(errPtr);
    };
    state.timer = setTimeout(function () {
      state.timedOut = true;
      controller.abort();
    }, timeout_ms);
    var init = {
      method: UTF8ToString(method),
      headers: JSON.parse(UTF8ToString(headers_json)),
      redirect: "manual",
      signal: controller.signal,
    };
    if (send_body) init.body = HEAPU8.slice(body, body + body_len);
    var tooLarge = function (status) {
      controller.abort();
      report(3, status, null, "answer larger than " + max_bytes + " bytes");
    };
    fetch(UTF8ToString(url), init)
      .then(function (response) {
        if (response.type === "opaqueredirect") {
          report(4, 0, null, "redirect not followed");
          return;
        }
        if (Number(response.headers.get("Content-Length")) > max_bytes) {
          tooLarge(response.status);
          return;
        }
        var chunks = [];
        var total = 0;
        var finish = function () {
          var all = new Uint8Array(total);
          var at = 0;
          for (var i = 0; i < chunks.length; i++) {
            all.set(chunks[i], at);
            at += chunks[i].length;
          }
          report(0, response.status, all, "");
        };
        if (!response.body) {
          finish();
          return;
        }
        var reader = response.body.getReader();
        var pump = function () {
          return reader.read().then(function (part) {
            if (state.done) return;
            if (part.done) {
              finish();
              return;
            }
            total += part.value.length;
            if (total > max_bytes) {
              tooLarge(response.status);
              return;
            }
            chunks.push(part.value);
            return pump();
          });
        };
        return pump();
      })
      .catch(function (err) {
        if (state.timedOut) {
          report(1, 0, null, "timed out");
        } else if (err && err.name === "TypeError") {
          report(2, 0, null, String(err.message || err));
        } else {
          report(4, 0, null, String((err && err.message) || err));
        }
      });
  },

  // Drops a transfer: it reports nothing.
  zibble_http_abort__deps: ["$ZibbleFetch"],
  zibble_http_abort: function (id) {
    var state = ZibbleFetch.active[id];
    if (!state) return;
    state.done = true;
    clearTimeout(state.timer);
    delete ZibbleFetch.active[id];
    state.controller.abort();
  },
});
