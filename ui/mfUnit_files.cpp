// The file menu's network items: the network in the grids to and from a
// network file, through the reader and writer the command-line tool uses too.
#include <QAbstractItemDelegate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTableWidget>

#include "files/network_file.h"
#include "ui/error_display.h"
#include "ui/mfUnit.h"

namespace velmira {

namespace {

const QString kNetworkFilter = QStringLiteral("Сеть (*.json)");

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
    dialogs.open = [form](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(form, caption, form->file_folder_, filter);
    };
    // A dialog object rather than getSaveFileName: a name typed without ".json"
    // gets it before the dialog asks whether to replace an existing file.
    dialogs.save = [form](const QString& caption, const QString& filter) {
        QFileDialog dialog(form, caption, form->file_folder_, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("json"));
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
        const QString path = dialogs_.open(QStringLiteral("Открыть сеть"), kNetworkFilter);
        if (!path.isEmpty()) OpenNetworkFile(path);
    });
}

// A file that cannot be used throws before anything of the window changes.
void TForm1::OpenNetworkFile(const QString& path)
{
    const NetworkDescription read = ReadNetworkFile(FileName(path));
    FinishCellEditing();
    network_ = read;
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
        NetworkDescription edited = network_;
        ReadNetworkFields(edited);
        const QString path = dialogs_.save(QStringLiteral("Сохранить сеть"), kNetworkFilter);
        if (path.isEmpty()) return;
        network_ = edited;
        WriteNetworkFile(FileName(path), network_);
        file_folder_ = QFileInfo(path).absolutePath();
    });
}

void TForm1::ExportChartClick() {}

}  // namespace velmira
