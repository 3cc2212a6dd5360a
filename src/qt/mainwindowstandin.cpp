/*
 * Shows a status line and the last payment URI, and answers the core's messages and fee questions
 * with message boxes. The constructor builds the menus and the two labels; after that the window
 * only reacts to slot calls. A URI goes to the label as it came and is then parsed for the title.
 * The attached models are stored and not read here.
 */
#include "qt/mainwindowstandin.h"

#include "qt/norvaneunits.h"
#include "qt/paymentrecipient.h"
#include "qt/paymenturi.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QVBoxLayout>

MainWindowStandIn::MainWindowStandIn(QWidget* parent) : QMainWindow(parent)
{
    resize(850, 550);
    setWindowTitle(tr("Quorvella") + " - " + tr("Wallet"));

    auto* quitAction = new QAction(tr("E&xit"), this);
    quitAction->setToolTip(tr("Quit application"));
    quitAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Q));
    quitAction->setMenuRole(QAction::QuitRole);
    connect(quitAction, &QAction::triggered, qApp, &QApplication::quit);
    auto* aboutQtAction = new QAction(QIcon(":/qt-project.org/qmessagebox/images/qtlogo-64.png"), tr("About &Qt"), this);
    aboutQtAction->setToolTip(tr("Show information about Qt"));
    aboutQtAction->setMenuRole(QAction::AboutQtRole);
    connect(aboutQtAction, &QAction::triggered, qApp, &QApplication::aboutQt);
    menuBar()->addMenu(tr("&File"))->addAction(quitAction);
    menuBar()->addMenu(tr("&Help"))->addAction(aboutQtAction);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel(tr("Quorvella is running."), central);
    title->setObjectName("statusLabel");
    title->setAlignment(Qt::AlignCenter);
    uriLabel = new QLabel(central);
    uriLabel->setObjectName("uriLabel");
    uriLabel->setAlignment(Qt::AlignCenter);
    // The URI is text from outside; as plain text, markup in it is displayed and not rendered.
    uriLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    layout->addWidget(uriLabel);
    setCentralWidget(central);
}

void MainWindowStandIn::attachClientModel(ClientModel* model)
{
    clientModel = model;
}

void MainWindowStandIn::attachWalletModel(WalletModel* model)
{
    walletModel = model;
}

void MainWindowStandIn::error(const QString& title, const QString& message, bool modal)
{
    if (modal) {
        QMessageBox::critical(this, title, message, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // This box outlives the call, so it is on the heap and deletes itself when closed. The modal
    // branch above waits for the user instead.
    auto* box = new QMessageBox(QMessageBox::Critical, title, message, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

// The question runs its own event loop and payFee is written only after it closes, so the pointer
// must be non-null and stay valid until this returns. Yes is the default button; Cancel or closing
// the box gives false.
void MainWindowStandIn::askFee(qint64 nFeeRequired, bool* payFee)
{
    // Fee questions always use the whole coin.
    const QString strFee = NorvaneUnits::formatAmountLabelled(0, nFeeRequired);
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Confirm transaction fee"),
        tr("This transaction is over the size limit.  You can still send it for a fee of %1, which goes to the "
           "nodes that process your transaction and helps to support the network.  Do you want to pay the fee?")
            .arg(strFee),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
    *payFee = answer == QMessageBox::Yes;
}

void MainWindowStandIn::handleURI(const QString& strURI)
{
    uriLabel->setText(tr("Payment URI: %1").arg(strURI));
    PaymentRecipient recipient;
    // A URI that does not parse stays visible in the label; only the title reports the failure.
    // The address and amount are used only after a successful parse.
    if (!GUIUtil::parsePaymentUriText(strURI, &recipient)) {
        setWindowTitle(tr("Quorvella") + " - " + tr("URI can not be parsed"));
        return;
    }
    // Until the send page exists the window's title shows the payment.
    setWindowTitle(tr("Quorvella") + " - " + tr("Payment to %1 of %2")
                                                  .arg(recipient.address,
                                                       NorvaneUnits::formatAmountLabelled(0, recipient.amount)));
}

void MainWindowStandIn::closeEvent(QCloseEvent* event)
{
    // quit asks the event loop to end and returns, so the base class still handles the event.
    QApplication::quit();
    QMainWindow::closeEvent(event);
}
