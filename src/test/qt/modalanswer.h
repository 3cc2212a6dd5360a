// Answers the modal boxes a GUI test provokes: while it lives, a timer looks
// every 10 ms for the application's active modal widget; a message box found
// there is recorded (title, text) and closed with the next of the given
// buttons (the last one again when they run out); any other modal dialog is
// handed to a callback when one is given.
#ifndef QUORVELLA_TEST_QT_MODALANSWER_H
#define QUORVELLA_TEST_QT_MODALANSWER_H

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

class CModalAnswer
{
public:
    struct Box {
        QString title;
        QString text;
    };

    explicit CModalAnswer(std::vector<QMessageBox::StandardButton> answersIn = {QMessageBox::Ok},
                          std::function<void(QDialog*)> otherDialogIn = nullptr)
        : answers(std::move(answersIn)), otherDialog(std::move(otherDialogIn))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
        timer.start(10);
    }

    std::vector<Box> boxes;
    // Called when a box is seen, before it is answered.
    std::function<void(const Box&)> onBox;

private:
    void Poll()
    {
        QWidget* widget = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            boxes.push_back({box->windowTitle(), box->text()});
            if (onBox)
                onBox(boxes.back());
            const QMessageBox::StandardButton answer = answers.at(std::min(next, answers.size() - 1));
            next++;
            if (QAbstractButton* button = box->button(answer))
                button->click();
            else
                box->reject();
        } else if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            if (otherDialog)
                otherDialog(dialog);
        }
    }

    std::vector<QMessageBox::StandardButton> answers;
    std::function<void(QDialog*)> otherDialog;
    size_t next = 0;
    QTimer timer;
};

#endif  // QUORVELLA_TEST_QT_MODALANSWER_H
