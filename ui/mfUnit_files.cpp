// The file menu's network items: the network in the grids to and from a
// network file, through the reader and writer the command-line tool uses too.
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTableWidget>

#include "chart/chart_export.h"
#include "chart/chart_size.h"
#include "chart/reliability_chart.h"
#include "files/general_network_file.h"
#include "files/network_file.h"
#include "model/refusals.h"
#include "text/number_text.h"
#include "ui/error_display.h"
#include "ui/mfUnit.h"
#include "ui/network_window.h"
#include "ui/recent_files.h"
#include "ui/window_placement.h"

namespace velmira {

namespace {

const QString kNetworkFilter = QStringLiteral("Сеть (*.json)");
// What "Открыть сеть…" offers: every format the readers take, each on its own and all at once.
const QString kOpenNetworkFilter = QStringLiteral(
    "Все сети (*.json *.graphml *.xml *.gml *.edges *.edgelist *.el *.txt *.csv *.tsv *.net *.paj);;"
    "Сеть (*.json);;GraphML (*.graphml *.xml);;GML (*.gml);;Список связей (*.edges *.edgelist *.el *.txt);;"
    "CSV (*.csv *.tsv);;Pajek (*.net *.paj)");
const QString kPictureFilter = QStringLiteral("PNG (*.png);;PDF (*.pdf);;SVG (*.svg)");

// "png" of "PNG (*.png)" or of "PNG (*.png);;PDF (*.pdf)": the first pattern's.
QString SuffixOf(const QString& filter)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

std::string FileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A cell being edited keeps the typed text in its editor until the edit ends,
// and would write it back over whatever a handler put into the cell.
void FinishEditing(QTableWidget* grid)
{
    const QModelIndex cell = grid->currentIndex();
    QWidget* editor = cell.isValid() ? grid->indexWidget(cell) : nullptr;
    if (!editor) return;
    QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(cell);
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor);
}

}  // namespace

TForm1::FileDialogs TForm1::StandardFileDialogs(TForm1* form)
{
    FileDialogs dialogs;
    // Over whichever of the program's windows asked: the one active.
    const auto asker = [form]() -> QWidget* {
        QWidget* active = QApplication::activeWindow();
        return active ? active : form;
    };
    dialogs.open = [form, asker](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(asker(), caption, form->file_folder_, filter);
    };
    // A dialog object rather than getSaveFileName: a name typed without the
    // chosen filter's suffix gets it before the dialog asks whether to replace
    // an existing file.
    dialogs.save = [form, asker](const QString& caption, const QString& filter) {
        QFileDialog dialog(asker(), caption, form->file_folder_, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(SuffixOf(filter));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& chosen) { dialog.setDefaultSuffix(SuffixOf(chosen)); });
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                      : QString();
    };
    return dialogs;
}

void TForm1::FinishCellEditing()
{
    FinishEditing(ConnectivityTable);
    FinishEditing(jfrTable);
}

void TForm1::OpenNetworkClick()
{
    ShowErrorsOf([this] {
        const QString path = dialogs_.open(QStringLiteral("Открыть сеть"), kOpenNetworkFilter);
        if (!path.isEmpty()) OpenAnyNetwork(path);
    });
}

// A ten-node file keeps its meaning here; any other network opens in a
// network window of its own, or raises the one it is open in already.
void TForm1::OpenAnyNetwork(const QString& path)
{
    if (!OpensAsGeneralNetwork(FileName(path))) {
        OpenNetworkFile(path);
        AddRecentFile(path);
        return;
    }
    const QString canonical = QFileInfo(path).absoluteFilePath();
    for (const QPointer<NetworkWindow>& open : network_windows_)
        if (open && open->property("path").toString() == canonical) {
            open->show();
            open->raise();
            open->activateWindow();
            return;
        }
    NetworkWindow* window = NetworkWindow::Open(path, this);
    AddRecentFile(path);
    window->setProperty("path", canonical);
    network_windows_.push_back(window);
    file_folder_ = QFileInfo(path).absolutePath();
    MoveBeside(*window, *this);
    window->show();
    window->raise();
}

// A file that is gone or cannot be read any more leaves the list with its box.
void TForm1::FillRecentFiles()
{
    recent_menu_->clear();
    const QStringList files = RecentFiles();
    if (files.isEmpty()) recent_menu_->addAction(QStringLiteral("(нет)"))->setEnabled(false);
    for (int k = 0; k < files.size(); ++k) {
        const QString path = files[k];
        QAction* item = recent_menu_->addAction(QStringLiteral("&%1 %2").arg(k + 1).arg(QFileInfo(path).fileName()));
        item->setToolTip(path);
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, path] {
            ShowErrorsOf([this, &path] {
                try {
                    OpenAnyNetwork(path);
                } catch (const Exception&) {
                    ForgetRecentFile(path);
                    throw;
                }
            });
        });
    }
}

// A file that cannot be used throws before anything of the window changes.
// The file's own rules let any number be a rate, as the grids do; a rate no
// run accepts is refused here too, so that the window never takes in a file
// it cannot run.
void TForm1::OpenNetworkFile(const QString& path)
{
    const NetworkDescription read = ReadNetworkFile(FileName(path));
    try {
        CheckRates(read);
    } catch (const Exception& e) {
        throw NetworkFileError("The network file '" + FileName(path) + "' cannot be used: " + e.what());
    }
    FinishCellEditing();
    document_.Network() = read;
    FillNetworkFields();
    file_folder_ = QFileInfo(path).absolutePath();
}

// The fields are converted into a copy, so that a conversion error leaves the
// network as it was; once they convert they are applied, as by "Применить",
// before the file is written.
void TForm1::SaveNetworkClick()
{
    ShowErrorsOf([this] {
        FinishCellEditing();
        NetworkDescription edited = document_.Network();
        ReadNetworkFields(edited);
        KeepExactRates(edited);
        const QString path = dialogs_.save(QStringLiteral("Сохранить сеть"), kNetworkFilter);
        if (path.isEmpty()) return;
        document_.Network() = edited;
        WriteNetworkFile(FileName(path), document_.Network());
        file_folder_ = QFileInfo(path).absolutePath();
    });
}

// The grids show a rate to 15 digits, a file may hold 17: a rate whose text is
// still the one shown for the network's own rate keeps the network's value, so
// that opening a file and saving it again loses nothing.
void TForm1::KeepExactRates(NetworkDescription& edited) const
{
    for (int n = 0; n < kNodeCount; ++n)
        if (jfrTable->item(n, 0) && jfrTable->item(n, 0)->text() == FloatToStr(document_.Network().jfr[n]))
            edited.jfr[n] = document_.Network().jfr[n];
    if (edit_frtie->text() == FloatToStr(document_.Network().frtie)) edited.frtie = document_.Network().frtie;
}

// What the chart shows now, at its size on screen: PDF and SVG as vectors, a
// PNG with twice the pixels each way, sharp enough for a printed report.
void TForm1::ExportChartClick()
{
    ShowErrorsOf([this] {
        const QString path = dialogs_.save(QStringLiteral("Экспорт графика"), kPictureFilter);
        if (path.isEmpty()) return;
        ExportChart(*bgChart, path, bgChart->size(), kPngScale);
        file_folder_ = QFileInfo(path).absolutePath();
    });
}

std::vector<NetworkWindow*> TForm1::NetworkWindows() const
{
    std::vector<NetworkWindow*> open;
    for (const QPointer<NetworkWindow>& window : network_windows_)
        if (window) open.push_back(window);
    return open;
}

}  // namespace velmira
