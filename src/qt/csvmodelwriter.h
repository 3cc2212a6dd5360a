// CSVModelWriter: exports chosen columns of an item model to a comma-separated
// file. The caller names the file, attaches the model (usually a filter proxy,
// so the export follows the view's filter and order) and lists the columns;
// writeFile() then writes a header line of the titles and one line per
// top-level row. Every field is quoted, with its quotes doubled, so commas and
// line breaks inside a field stay inside it.
#ifndef QUORVELLA_QT_CSVMODELWRITER_H
#define QUORVELLA_QT_CSVMODELWRITER_H

#include <QList>
#include <QObject>
#include <QString>

class QAbstractItemModel;

class CSVModelWriter : public QObject
{
    Q_OBJECT

public:
    explicit CSVModelWriter(const QString& filename, QObject* parent = nullptr);

    // The model to read; not owned. Without one only the header is written.
    void attachModel(const QAbstractItemModel* model);
    // Appends one output column: its title, its column in the model and the
    // data role read there. Calls give the order of the fields in a line.
    void appendColumn(const QString& title, int column, int role);

    // Writes the file (created or truncated); false when it cannot be opened
    // or the file reports an error at the end.
    [[nodiscard]] bool writeFile();

private:
    struct Column {
        QString title;
        int column;
        int role;
    };

    QString filename;
    const QAbstractItemModel* model = nullptr;
    QList<Column> columns;
};

#endif  // QUORVELLA_QT_CSVMODELWRITER_H
