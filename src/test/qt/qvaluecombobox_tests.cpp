#include "qt/norvaneunits.h"
#include "qt/qvaluecombobox.h"

#include <QDataWidgetMapper>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

TEST(QValueComboBoxTest, SelectsByValueAndAnnouncesChanges)
{
    QValueComboBox combo;
    NorvaneUnits units;
    combo.setModel(&units);
    ASSERT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.currentValue(), QVariant(0));
    EXPECT_STREQ(combo.metaObject()->userProperty().name(), "value");

    QSignalSpy changed(&combo, &QValueComboBox::valueChanged);
    struct Step {
        QVariant value;
        int index;
        int emissions;  // in total so far
    };
    const Step steps[] = {
        {2, 2, 1},
        {2, 2, 1},           // the same value again: nothing
        {1, 1, 2},
        {7, -1, 3},          // no row carries it: no row current
        {7, -1, 3},
        {QVariant(), -1, 3},
        {0, 0, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value.toString().toStdString());
        combo.setProperty("value", step.value);
        EXPECT_EQ(combo.currentIndex(), step.index);
        EXPECT_EQ(changed.count(), step.emissions);
        if (step.index >= 0)
            EXPECT_EQ(combo.property("value"), step.value);
        else
            EXPECT_FALSE(combo.currentValue().isValid());
    }
    EXPECT_EQ(combo.currentText(), "VORTA");
    combo.selectValue(2);
    EXPECT_EQ(combo.currentText(), QString::fromUtf8("\xCE\xBC" "VANT"));
}

TEST(QValueComboBoxTest, OtherRoleMatchesExactlyAndCaseSensitively)
{
    QValueComboBox combo;
    NorvaneUnits units;
    combo.setModel(&units);
    combo.useRole(Qt::DisplayRole);

    combo.selectValue(QString("mVANT"));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.currentValue(), QVariant(QString("mVANT")));
    for (const char* text : {"mvant", "MVANT", "mVAN", "VANT"}) {
        combo.selectValue(1);
        combo.selectValue(QString(text));
        EXPECT_EQ(combo.currentIndex(), -1) << text;
    }

    // The role is read from then on: an item's user data no longer counts.
    combo.selectValue(2);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(QValueComboBoxTest, UserChoiceReachesADataMapper)
{
    QValueComboBox combo;
    NorvaneUnits units;
    combo.setModel(&units);

    // A one-row settings model whose column holds a unit id.
    QStandardItemModel settings(1, 1);
    settings.setData(settings.index(0, 0), 1, Qt::EditRole);
    QDataWidgetMapper mapper;
    mapper.setModel(&settings);
    mapper.setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    mapper.addMapping(&combo, 0);
    mapper.toFirst();
    EXPECT_EQ(combo.currentIndex(), 1);

    QSignalSpy changed(&combo, &QValueComboBox::valueChanged);
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(mapper.submit());
    EXPECT_EQ(settings.data(settings.index(0, 0), Qt::EditRole), QVariant(2));

    QTest::keyClick(&combo, Qt::Key_Home);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(changed.count(), 2);
    ASSERT_TRUE(mapper.submit());
    EXPECT_EQ(settings.data(settings.index(0, 0), Qt::EditRole), QVariant(0));
}
