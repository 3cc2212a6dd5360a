#include "qt/rpcconsole.h"

#include "qt/clientmodel.h"
#include "qt/corebridge.h"
#include "qt/guiutil.h"
#include "qt/helpmessagebox.h"
#include "qt/rpcexecutor.h"

#include <ui_rpcconsole.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QThread>
#include <QTime>
#include <QUrl>

static_assert(RPCExecutor::CategoryReply == RPCConsole::CommandReply, "the executor's reply category");
static_assert(RPCExecutor::CategoryError == RPCConsole::CommandError, "the executor's error category");

namespace {

const int CONSOLE_HISTORY = 50;
const QSize ICON_SIZE(24, 24);

const struct {
    const char* pszClass;
    const char* pszSource;
} ICON_MAPPING[] = {
    {"cmd-request", ":/icons/tx_input"},
    {"cmd-reply", ":/icons/tx_output"},
    {"cmd-error", ":/icons/tx_output"},
    {"misc", ":/icons/tx_inout"},
};

QString CssClassForCategory(int category)
{
    switch (category) {
    case RPCConsole::CommandRequest:
        return "cmd-request";
    case RPCConsole::CommandReply:
        return "cmd-reply";
    case RPCConsole::CommandError:
        return "cmd-error";
    default:
        return "misc";
    }
}

}  // namespace

RPCConsole::RPCConsole(QWidget* parent)
    : QDialog(parent), ui(new Ui::RPCConsoleForm), clientModel(nullptr), historyPtr(0)
{
    ui->setupUi(this);
    ui->openDebugLogfileButton->setIcon(QIcon(":/icons/export"));
    ui->showCLOptionsButton->setIcon(QIcon(":/icons/options"));
    ui->lineEdit->installEventFilter(this);
    ui->messagesWidget->installEventFilter(this);
    connect(ui->clearButton, &QPushButton::clicked, this, &RPCConsole::clear);
    ui->openSSLVersion->setText(OpenSslVersionText());
    launchExecutor();
    clear();
}

RPCConsole::~RPCConsole()
{
    emit stopExecutor();
    delete ui;
}

void RPCConsole::launchExecutor()
{
    auto* thread = new QThread;
    auto* executor = new RPCExecutor;
    executor->moveToThread(thread);
    connect(thread, &QThread::started, executor, &RPCExecutor::start);
    connect(executor, &RPCExecutor::reply, this,
            static_cast<void (RPCConsole::*)(int, const QString&)>(&RPCConsole::message));
    connect(this, &RPCConsole::cmdRequest, executor, &RPCExecutor::request);
    connect(this, &RPCConsole::stopExecutor, executor, &QObject::deleteLater);
    connect(this, &RPCConsole::stopExecutor, thread, &QThread::quit);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void RPCConsole::attachClientModel(ClientModel* model)
{
    clientModel = model;
    if (!model)
        return;
    connect(model, &ClientModel::numConnectionsChanged, this, &RPCConsole::setNumConnections);
    connect(model, &ClientModel::numBlocksChanged, this, &RPCConsole::setNumBlocks);
    ui->clientVersion->setText(model->fullVersionText());
    ui->clientName->setText(model->nodeNameText());
    ui->buildDate->setText(model->buildDateText());
    ui->startupTime->setText(model->startupTimeText());
    setNumConnections(model->connectionCount());
    ui->isTestNet->setChecked(model->runsTestNet());
    setNumBlocks(model->blockCount(), model->peerBlockCount());
}

void RPCConsole::setNumConnections(int count)
{
    ui->numberOfConnections->setText(QString::number(count));
}

void RPCConsole::setNumBlocks(int count, int countOfPeers)
{
    ui->numberOfBlocks->setText(QString::number(count));
    ui->totalBlocks->setText(QString::number(countOfPeers));
    if (clientModel) {
        const int peers = clientModel->peerBlockCount();
        ui->totalBlocks->setText(peers == 0 ? tr("N/A") : QString::number(peers));
        ui->lastBlockTime->setText(clientModel->lastBlockTime().toString(Qt::TextDate));
    }
}

void RPCConsole::clear()
{
    ui->messagesWidget->clear();
    ui->lineEdit->clear();
    ui->lineEdit->setFocus(Qt::OtherFocusReason);
    for (const auto& icon : ICON_MAPPING) {
        ui->messagesWidget->document()->addResource(
            QTextDocument::ImageResource, QUrl(icon.pszClass),
            QImage(icon.pszSource).scaled(ICON_SIZE, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    ui->messagesWidget->document()->setDefaultStyleSheet(
        "table { }"
        "td.time { color: #808080; padding-top: 3px; } "
        "td.message { font-family: Monospace; font-size: 12px; } "
        "td.cmd-request { color: #006060; } "
        "td.cmd-error { color: red; } "
        "b { color: #006060; } ");
    message(CommandReply,
            tr("Welcome to the Quorvella RPC console.") + "<br>" +
                tr("Use up and down arrows to navigate history, and <b>Ctrl-L</b> to clear screen.") + "<br>" +
                tr("Type <b>help</b> for an overview of available commands."),
            true);
}

void RPCConsole::message(int category, const QString& message, bool html)
{
    const QString cssClass = CssClassForCategory(category);
    QString out = "<table><tr><td class=\"time\" width=\"65\">" + QTime::currentTime().toString() + "</td>";
    out += "<td class=\"icon\" width=\"32\"><img src=\"" + cssClass + "\"></td>";
    out += "<td class=\"message " + cssClass + "\" valign=\"middle\">";
    out += html ? message : GUIUtil::htmlSafe(message, true);
    out += "</td></tr></table>";
    ui->messagesWidget->append(out);
}

void RPCConsole::on_lineEdit_returnPressed()
{
    const QString cmd = ui->lineEdit->text();
    ui->lineEdit->clear();
    if (cmd.isEmpty())
        return;
    message(CommandRequest, cmd);
    emit cmdRequest(cmd);
    // Entering a command while browsing drops the entries from there on.
    while (history.size() > historyPtr)
        history.removeLast();
    history.append(cmd);
    while (history.size() > CONSOLE_HISTORY)
        history.removeFirst();
    historyPtr = history.size();
    scrollToEnd();
}

void RPCConsole::browseHistory(int offset)
{
    historyPtr = qBound(0, historyPtr + offset, history.size());
    ui->lineEdit->setText(historyPtr < history.size() ? history.at(historyPtr) : QString());
}

void RPCConsole::scrollToEnd()
{
    QScrollBar* scrollbar = ui->messagesWidget->verticalScrollBar();
    scrollbar->setValue(scrollbar->maximum());
}

void RPCConsole::on_tabWidget_currentChanged(int index)
{
    if (ui->tabWidget->widget(index) == ui->tab_console)
        ui->lineEdit->setFocus(Qt::OtherFocusReason);
}

void RPCConsole::on_openDebugLogfileButton_clicked()
{
    GUIUtil::showDebugLog();
}

void RPCConsole::on_showCLOptionsButton_clicked()
{
    GUIUtil::HelpMessageBox help;
    help.exec();
}

bool RPCConsole::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(object, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    const Qt::KeyboardModifiers mod = keyEvent->modifiers();
    if (object == ui->lineEdit) {
        switch (key) {
        case Qt::Key_Up:
            browseHistory(-1);
            return true;
        case Qt::Key_Down:
            browseHistory(1);
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::postEvent(ui->messagesWidget, new QKeyEvent(*keyEvent));
            return true;
        default:
            break;
        }
    } else if (object == ui->messagesWidget) {
        const bool fTyped = !keyEvent->text().isEmpty() && key != Qt::Key_Tab && mod == Qt::NoModifier;
        const bool fPaste = (key == Qt::Key_V && mod == Qt::ControlModifier) ||
                            (key == Qt::Key_Insert && mod == Qt::ShiftModifier);
        if (fTyped || fPaste) {
            ui->lineEdit->setFocus();
            QCoreApplication::postEvent(ui->lineEdit, new QKeyEvent(*keyEvent));
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}
