/*
 * Writes small models to CSV files in temporary folders and compares the resulting bytes with the
 * expected text. A writer gets its path when constructed, then optionally a model and columns,
 * each with a heading, a model column and a role; writeFile produces the file and returns whether
 * that worked.
 */
#include "qt/csvmodelwriter.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // ASSERT_TRUE can't be used in a function that returns a value. If opening fails, the result
    // is empty and the caller's comparison fails too.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A two-column model: text in column 0, a bool under the user role in column 1.
void FillModel(QStandardItemModel& model, const QList<QPair<QString, bool>>& rows)
{
    model.setColumnCount(2);
    for (const auto& row : rows) {
        auto* text = new QStandardItem(row.first);
        auto* flag = new QStandardItem;
        flag->setData(row.second, Qt::UserRole);
        // The model takes ownership of both items, so nothing is deleted here.
        model.appendRow({text, flag});
    }
}

}  // namespace

TEST(CSVModelWriterTest, QuotesEveryFieldAndDoublesQuotes)
{
    QTemporaryDir dir;
    QStandardItemModel model;
    FillModel(model, {{"plain", true}, {"say \"hi\", then\nleave", false}, {"", true}});

    const QString path = dir.filePath("out.csv");
    CSVModelWriter writer(path);
    writer.attachModel(&model);
    writer.appendColumn("Label \"L\"", 0, Qt::EditRole);
    writer.appendColumn("Flag", 1, Qt::UserRole);
    ASSERT_TRUE(writer.writeFile());
    // A line break inside a field stays as it is between the quotes, and the bools come out as
    // true and false.
    EXPECT_EQ(ReadAll(path),
              "\"Label \"\"L\"\"\",\"Flag\"\n"
              "\"plain\",\"true\"\n"
              "\"say \"\"hi\"\", then\nleave\",\"false\"\n"
              "\"\",\"true\"\n");
}

TEST(CSVModelWriterTest, HeaderOnlyWithoutModelAndEmptyLinesWithoutColumns)
{
    QTemporaryDir dir;
    CSVModelWriter noModel(dir.filePath("a.csv"));
    noModel.appendColumn("Label", 0, Qt::EditRole);
    noModel.appendColumn("Address", 1, Qt::EditRole);
    ASSERT_TRUE(noModel.writeFile());
    EXPECT_EQ(ReadAll(dir.filePath("a.csv")), "\"Label\",\"Address\"\n");

    QStandardItemModel model;
    FillModel(model, {{"x", true}, {"y", false}});
    CSVModelWriter noColumns(dir.filePath("b.csv"));
    noColumns.attachModel(&model);
    ASSERT_TRUE(noColumns.writeFile());
    // One header line and two rows, each without fields, leave three bare line ends.
    EXPECT_EQ(ReadAll(dir.filePath("b.csv")), "\n\n\n");
}

TEST(CSVModelWriterTest, UnopenableFileIsRefusedAndExistingFileTruncated)
{
    QTemporaryDir dir;
    CSVModelWriter missingFolder(dir.filePath("no/such/folder.csv"));
    EXPECT_FALSE(missingFolder.writeFile());

    const QString path = dir.filePath("old.csv");
    {
        // Leaving the scope closes the file, so the old text is on disk before the writer opens
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a much longer text than the new header\n");
    }
    CSVModelWriter writer(path);
    writer.appendColumn("A", 0, Qt::EditRole);
    ASSERT_TRUE(writer.writeFile());
    // The new content is 4 bytes; without truncation the rest of the old line would follow it.
    EXPECT_EQ(ReadAll(path), "\"A\"\n");
}
