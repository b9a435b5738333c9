#include "impexp/frmColMapping.h"

#include "impexp/ImpExpContext.h"
#include "platform/sink/MessageSink.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace impexp {

namespace {

enum Column { RowNumber = 0, TextField = 1, BookField = 2, FieldPosition = 3 };

} // namespace

// The field box over a cell of "Address Book Field". It commits the entry
// the typed text selects, by its own name, else the typed text itself.
class FieldChoiceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cbofields"));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(ColumnMapping::fieldList());
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        box->completer()->setCompletionMode(QCompleter::InlineCompletion);
        m_editor = box;
        return box;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        const QString text = index.data().toString().trimmed();
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const MappingChoice choice = ColumnMapping::commitChoice(static_cast<QComboBox *>(editor)->currentText());
        model->setData(index, choice.field);
        model->setData(index.siblingAtColumn(FieldPosition), QString::number(choice.index));
    }

    // Enter commits the choice and moves to the next row's field.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *box = qobject_cast<QComboBox *>(object);
        if (box && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit commitData(box);
                emit closeEditor(box);
                auto *grid = qobject_cast<QTableWidget *>(parent());
                if (grid && grid->currentRow() + 1 < grid->rowCount())
                    grid->setCurrentCell(grid->currentRow() + 1, BookField);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    // The view lets its editor go (closed, or moved off): from now on the
    // box is not the view's to commit to.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (editor == m_editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // Commits and closes the field box the view has open, if any.
    void commitOpen()
    {
        if (!m_editor)
            return;
        QWidget *editor = m_editor;
        emit commitData(editor);
        emit closeEditor(editor);
    }

private:
    mutable QPointer<QComboBox> m_editor;
};

frmColMapping::frmColMapping(const QTreeWidget &lvwContacts, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmColMapping"));
    setWindowTitle(QStringLiteral("Change Mapping"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ImpExpContext::current().addWindow(this);

    lblExplanation = new QLabel(
        QStringLiteral("This module allows you to select the destination fields of your address book for each of the "
                       "fields specified in the source file. Field values from the source file is displayed on the "
                       "left column. Select the destination field from the drop down list on the right for each "
                       "source field you want to import. In case you do not want to import any source field, leave "
                       "the mapping blank or select <ignore> from the drop down list. Also note that the FirstName "
                       "and the MobileNumber fields of the Address Book are mandatory and have to be mapped to a "
                       "source field failing which the import cannot take place."),
        this);
    lblExplanation->setWordWrap(true);
    lblExplanation->setTextFormat(Qt::PlainText);
    MSFlexGrid1 = new QTableWidget(0, 4, this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setHorizontalHeaderLabels({QString(), QStringLiteral("Text Field"),
                                            QStringLiteral("Address Book Field"), QString()});
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    MSFlexGrid1->setColumnWidth(RowNumber, 20);
    MSFlexGrid1->setColumnWidth(TextField, 143);
    MSFlexGrid1->setColumnWidth(BookField, 161);
    MSFlexGrid1->setColumnHidden(FieldPosition, true);
    MSFlexGrid1->horizontalHeader()->setStretchLastSection(false);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                                 | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    MSFlexGrid1->setFixedWidth(20 + 327 + 4);
    cbofields = new FieldChoiceDelegate(MSFlexGrid1);
    MSFlexGrid1->setItemDelegateForColumn(BookField, cbofields);
    cmdFinish = new QPushButton(QStringLiteral("&OK"), this);
    cmdFinish->setObjectName(QStringLiteral("cmdFinish"));
    cmdFinish->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdFinish);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblExplanation);
    layout->addWidget(MSFlexGrid1, 1);
    layout->addLayout(buttons);
    resize(380, 450);

    connect(cmdFinish, &QPushButton::clicked, this, [this] { cmdFinish_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load(lvwContacts);
}

void frmColMapping::Form_Load(const QTreeWidget &lvwContacts)
{
    const ColumnMappingRows &mapping = ImpExpContext::current().gColumnMapping;
    trapped(
        QStringLiteral("Error occurred in loading column mapping information. Sub : Form_Load(frmColMapping)"), true,
        [&] {
            try {
                const QTreeWidgetItem *first = lvwContacts.topLevelItem(0);
                if (!first)
                    throw ErrorException(35600, QStringLiteral("Index out of bounds"), QStringLiteral("QOVAImpExp"));
                const int n = lvwContacts.columnCount();
                for (int r = 1; r <= n; ++r) {
                    const int row = MSFlexGrid1->rowCount();
                    MSFlexGrid1->insertRow(row);
                    QString text = first->text(r - 1);
                    if (r > 1 && text.trimmed().isEmpty())
                        text = QStringLiteral("Column") + QString::number(r);
                    const QString field = ColumnMapping::MappedFieldName(mapping, r - 1);
                    const QStringList cells = {QString::number(r), text, field,
                                               QString::number(ColumnMapping::FieldIndex(field.trimmed()))};
                    for (int c = 0; c < cells.size(); ++c) {
                        auto *item = new QTableWidgetItem(cells.at(c));
                        if (c != BookField)
                            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                        MSFlexGrid1->setItem(row, c, item);
                    }
                }
            } catch (...) {
                MessageSink::instance().show(
                    QStringLiteral("An error has occurred while loading column mapping information."),
                    MessageSink::Exclamation);
                throw;
            }
        });
}

QList<MappingChoice> frmColMapping::choices() const
{
    QList<MappingChoice> rows;
    for (int r = 0; r < MSFlexGrid1->rowCount(); ++r) {
        const QTableWidgetItem *field = MSFlexGrid1->item(r, BookField);
        const QTableWidgetItem *index = MSFlexGrid1->item(r, FieldPosition);
        rows.append({field ? field->text() : QString(), index ? index->text().toInt() : -1});
    }
    return rows;
}

void frmColMapping::cmdFinish_Click()
{
    trapped(QStringLiteral("Error occured. Sub: cmdFinish_Click, Module: frmColMapping"), false, [&] {
        cbofields->commitOpen();
        const QList<MappingChoice> rows = choices();
        const QString refusal = ColumnMapping::check(rows);
        if (!refusal.isEmpty()) {
            MessageSink::instance().show(refusal, MessageSink::Information);
            return;
        }
        ImpExpContext::current().gColumnMapping = ColumnMapping::compact(rows);
        accept();
    });
}

} // namespace impexp
