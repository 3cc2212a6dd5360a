// MonitoredDataMapper: a data-widget mapper that also reports when any
// mapped widget's value changes, by the user or by the mapper loading it:
// it watches each widget's user property (the property the mapper reads and
// writes) through that property's notify signal. A widget whose user
// property has no notify signal is mapped but not watched.
#ifndef QUORVELLA_QT_MONITOREDDATAMAPPER_H
#define QUORVELLA_QT_MONITOREDDATAMAPPER_H

#include <QDataWidgetMapper>

class MonitoredDataMapper : public QDataWidgetMapper
{
    Q_OBJECT

public:
    explicit MonitoredDataMapper(QObject* parent = nullptr);
    ~MonitoredDataMapper() override;

    void mapWidget(QWidget* widget, int section);
    void mapWidgetProperty(QWidget* widget, int section, const QByteArray& propertyName);

signals:
    void viewModified();

private:
    void watchWidget(QWidget* widget);
};

#endif  // QUORVELLA_QT_MONITOREDDATAMAPPER_H
