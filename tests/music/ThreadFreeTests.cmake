# The music tests that need no sound device, no thread and no thread timing: the ones the web build
# (no threads in a page) and the 64-bit ARM build (run under qemu) take, as full paths.
set(thread_free_music_tests envelope_test loader_corpus_test loader_module_test loader_source_test
    loader_xmwriter_test mixer_saturation_test player_caller_feed_test mixer_voices_test output_conversion_test
    output_render_test render_identity_test sequencer_corpus_test sequencer_effects_test
    sequencer_notes_test voice_test)
list(TRANSFORM thread_free_music_tests PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM thread_free_music_tests APPEND .cpp)
