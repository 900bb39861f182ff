// JavaScript the program links: what SDL2's audio and event code calls in the page, pulled in by a call from
// main (Debian's Emscripten builds SDL2 from source, not as its port, which would ask for these itself).
mergeInto(LibraryManager.library, {
  busgame_web_link_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  busgame_web_link_sdl_helpers: function() {},
});
