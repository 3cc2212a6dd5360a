/*
 * Pulls each configured column and role from the attached model row by row and streams it through
 * one quoting helper, so titles and data follow the same rules.
 */
#include "qt/csvmodelwriter.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QTextStream>

namespace {

void WriteField(QTextStream& out, QString text)
{
    // Inner quotes are doubled before the outer pair is added, so a"b is written as "a""b".
    text.replace('"', "\"\"");
    out << '"' << text << '"';
}

}  // namespace

CSVModelWriter::CSVModelWriter(const QString& filename, QObject* parent)
    : QObject(parent), filename(filename)
{
}

void CSVModelWriter::attachModel(const QAbstractItemModel* model)
{
    this->model = model;
}

void CSVModelWriter::appendColumn(const QString& title, int column, int role)
{
    columns.append(Column{title, column, role});
}

bool CSVModelWriter::writeFile()
{
    QFile file(filename);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return false;
    QTextStream out(&file);

    for (int i = 0; i < columns.size(); ++i) {
        if (i != 0)
            out << ',';
        WriteField(out, columns[i].title);
    }
    out << '\n';

    const int nRows = model ? model->rowCount() : 0;
    for (int row = 0; row < nRows; ++row) {
        for (int i = 0; i < columns.size(); ++i) {
            if (i != 0)
                out << ',';
            // Columns without data at the chosen role become an empty quoted field, which keeps
            // the later fields aligned with their titles.
            const QVariant value = model->index(row, columns[i].column).data(columns[i].role);
            WriteField(out, value.toString());
        }
        out << '\n';
    }

    // Text still buffered in the stream must reach the file before it closes, or the tail and its
    // write errors would be missed.
    out.flush();
    file.close();
    return file.error() == QFile::NoError && out.status() == QTextStream::Ok;
}
