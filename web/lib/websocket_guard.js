// The page's side of the web build's WebSocket client
// (src/platform/ws/ws_client_web.cpp): makes the page's WebSocket through
// Emscripten's, but answers a refusal instead of throwing it into the game.
// The page throws for an address it will not use, such as a plain ws://
// server from a page served over https.
mergeInto(LibraryManager.library, {
  zibble_websocket_new__deps: ["emscripten_websocket_new"],
  zibble_websocket_new: function (attributes) {
    try {
      return _emscripten_websocket_new(attributes);
    } catch (e) {
      console.warn("zibble: the page refused the WebSocket address: " + e);
      return -1;
    }
  },
});
