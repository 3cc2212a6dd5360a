/*
 * Extends Qt's widget mapper with one change signal for all watched widgets. Each mapping call
 * first registers the widget with the base class and then links the notify signal of its user
 * property to viewModified.
 */
#include "qt/monitoreddatamapper.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QWidget>

MonitoredDataMapper::MonitoredDataMapper(QObject* parent) : QDataWidgetMapper(parent) {}

MonitoredDataMapper::~MonitoredDataMapper() = default;

void MonitoredDataMapper::mapWidget(QWidget* widget, int section)
{
    addMapping(widget, section);
    watchWidget(widget);
}

void MonitoredDataMapper::mapWidgetProperty(QWidget* widget, int section, const QByteArray& propertyName)
{
    addMapping(widget, section, propertyName);
    watchWidget(widget);
}

void MonitoredDataMapper::watchWidget(QWidget* widget)
{
    const QMetaProperty userProperty = widget->metaObject()->userProperty();
    if (!userProperty.isValid() || !userProperty.hasNotifySignal())
        return;
    const int index = metaObject()->indexOfSignal("viewModified()");
    if (index < 0)
        return;
    // The notify signal is known only at run time, so the connection is made between two
    // QMetaMethods, signal to signal.
    connect(widget, userProperty.notifySignal(), this, metaObject()->method(index));
}
