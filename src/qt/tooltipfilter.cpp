/*
 * Rewrites long plain tool tips as rich text, in an event filter that acts when a widget reports
 * its tool tip changed.
 */
#include "qt/tooltipfilter.h"

#include "qt/guiutil.h"

#include <QEvent>
#include <QTextDocument>
#include <QWidget>

namespace GUIUtil {

ToolTipToRichTextFilter::ToolTipToRichTextFilter(int sizeThresholdIn, QObject* parent)
    : QObject(parent), sizeThreshold(sizeThresholdIn)
{
}

bool ToolTipToRichTextFilter::eventFilter(QObject* obj, QEvent* evt)
{
    if (evt->type() == QEvent::ToolTipChange) {
        // Null for an object that is not a widget; its event passes on.
        auto* widget = qobject_cast<QWidget*>(obj);
        if (widget) {
            const QString strToolTip = widget->toolTip();
            if (strToolTip.size() > sizeThreshold && !strToolTip.startsWith("<qt>") &&
                !Qt::mightBeRichText(strToolTip)) {
                // setToolTip sends another ToolTipChange before it returns, so this filter is
                // entered again from here.
                widget->setToolTip("<qt>" + htmlSafe(strToolTip, true) + "<qt/>");
                return true;
            }
        }
    }
    return QObject::eventFilter(obj, evt);
}

}  // namespace GUIUtil
