#pragma once

#include "HelpTopic.h"
#include "platform/qt/TopLevelWindow.h"

class QTextBrowser;

// The help viewer: a window with the help document, back and forward through the pages
// seen, and a way home to the contents page. Made hidden in the middle of the screen's free
// area, no larger than it at any scale; Esc closes it.
class HelpViewer : public TopLevelWindow {
 public:
  HelpViewer();

  // Shows the page of topic, in the colours of the palette as it is now, and brings the
  // viewer forward.
  void ShowHelp(HelpTopic topic);

 private:
  QTextBrowser* browser_;
};
