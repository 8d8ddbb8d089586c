// The one road from the editor state to the highlighter: colours cached by revision and language,
// parsed against the state's own syntax tree.
#include <string>
#include <utility>

#include "text_editor/state.hpp"

namespace text_editor {

namespace hl = text_editor_core::highlight;

hl::LineSpans EditorState::highlighted_spans(hl::Language language) const {
  if (language == hl::Language::Text) return {};
  if (highlight_cache && highlight_cache->revision == revision &&
      highlight_cache->language == language)
    return highlight_cache->spans;

  if (!highlight_cache) highlight_cache.emplace();
  HighlightCache& cache = *highlight_cache;
  // A tree parsed as another language does not describe this text for this one, whatever the
  // edits told to it.
  if (cache.language != language) hl::invalidate_tree_cache(cache.tree);
  const std::vector<InputEdit> edits = std::exchange(pending_edits, {});
  hl::apply_pending_edits(cache.tree, edits);
  const std::string text = buffer.text();
  cache.spans =
      hl::spans_by_buffer_line(text, hl::Highlighter{language}.highlight(text, cache.tree));
  cache.revision = revision;
  cache.language = language;
  return cache.spans;
}

}  // namespace text_editor
