// GUIUtil::ToolTipToRichTextFilter: makes long plain tool tips wrap. Installed
// on the application, it turns every tool tip longer than the threshold
// (in characters) that is not rich text already into "<qt>" + the escaped
// text + "<qt/>", which the toolkit shows as wrapping rich text.
#ifndef QUORVELLA_QT_TOOLTIPFILTER_H
#define QUORVELLA_QT_TOOLTIPFILTER_H

#include <QObject>

namespace GUIUtil {

class ToolTipToRichTextFilter : public QObject
{
    Q_OBJECT

public:
    ToolTipToRichTextFilter(int sizeThreshold, QObject* parent);

protected:
    // Consumes the tool-tip change of a widget whose tool tip it rewrites;
    // the change that the rewrite causes passes, as it begins with "<qt>".
    bool eventFilter(QObject* obj, QEvent* evt) override;

private:
    int sizeThreshold;
};

}  // namespace GUIUtil

#endif  // QUORVELLA_QT_TOOLTIPFILTER_H
