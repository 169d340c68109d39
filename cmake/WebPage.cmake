# The page (build/web/index.html and play.js, play.wasm, play.data): later.
