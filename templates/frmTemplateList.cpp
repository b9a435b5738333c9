#include "templates/frmTemplateList.h"

#include "common/ErrorRecord.h"
#include "listing/GridListing.h"
#include "listing/RowSetModel.h"
#include "platform/sink/MessageSink.h"
#include "templates/FolderTreeBuilder.h"
#include "templates/ReadOnlyLook.h"
#include "templates/TemplateRepository.h"
#include "templates/TemplatesContext.h"
#include "templates/frmNewTemplate.h"
#include "templates/frmSelectFolder.h"
#include "util/TextReaders.h"

#include <QAction>
#include <QCursor>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace templates {

namespace {

using namespace TemplateListRules;

TemplatesContext &context()
{
    return TemplatesContext::current();
}

constexpr int KeyRole = Qt::UserRole;
constexpr int ListingChunk = 500;

// Listing fields: ID, FOLDER_ID, NAME, MSG_TEXT.
QList<RowSetModel::Column> gridColumns()
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return {
        {QStringLiteral("FIXED"), -1, QString(), true, 0, {}},
        {QStringLiteral("DUMMY"), -1, QStringLiteral(" "), false, 250, {}},
        {QStringLiteral("ID"), 0, QString(), true, 0, {}},
        {QStringLiteral("FOLDER_ID"), 1, QString(), true, 0, {}},
        {QStringLiteral("NAME"), 2, QStringLiteral("Name"), false, 2000, left},
        {QStringLiteral("MSG_TEXT"), 3, QStringLiteral("Text"), false, 5000, left},
    };
}

[[noreturn]] void elementNotFound()
{
    throw ErrorException(35601, QStringLiteral("Element not found"), QStringLiteral("QOVAMsgTemplates"));
}

qint32 folderIdOrThrow(const QString &key)
{
    const std::optional<qint32> id = folderIdOf(key);
    if (!id)
        throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("QOVAMsgTemplates"));
    return *id;
}

} // namespace

frmTemplateList::frmTemplateList(QWidget *parent, QWidget *centreOn) : QDialog(parent)
{
    TemplatesContext &ctx = context();
    m_management = ctx.gLoadFor == Management;
    setObjectName(QStringLiteral("frmTemplateList"));
    setWindowTitle(QStringLiteral("Message Templates"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    m_listing = new GridListing(this);
    m_model = new RowSetModel(this);
    m_model->setColumns(gridColumns());

    // Tool bar.
    clbMainBar = new QWidget(this);
    clbMainBar->setObjectName(QStringLiteral("clbMainBar"));
    tlbMain = new QToolBar(clbMainBar);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tlbMain->setMovable(false);
    mnuTemplateContext = new QMenu(QStringLiteral("Template Context Menu"), this);
    mnuTemplateContext->setObjectName(QStringLiteral("mnuTemplateContext"));
    mnuSharedTemplateContext = mnuTemplateContext->addAction(QStringLiteral("Template"));
    mnuSharedTemplateContext->setObjectName(QStringLiteral("mnuSharedTemplateContext"));
    mnuTemplateFolderContext = mnuTemplateContext->addAction(QStringLiteral("Folder"));
    mnuTemplateFolderContext->setObjectName(QStringLiteral("mnuTemplateFolderContext"));
    m_new = new QToolButton(tlbMain);
    m_new->setObjectName(QStringLiteral("New"));
    m_new->setText(QStringLiteral(" New "));
    m_new->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_new->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_new->setPopupMode(QToolButton::MenuButtonPopup);
    m_new->setMenu(mnuTemplateContext);
    // Tool buttons take no focus, so the tree keeps it: Properties and
    // Delete act on what had it.
    m_new->setFocusPolicy(Qt::NoFocus);
    tlbMain->addWidget(m_new);
    const auto button = [this](const char *key, const char *caption, QStyle::StandardPixmap icon) {
        QAction *action = tlbMain->addAction(style()->standardIcon(icon), QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(key));
        connect(action, &QAction::triggered, this, [this, key] { tlbMain_ButtonClick(QString::fromLatin1(key)); });
        return action;
    };
    button("Properties", " Properties ", QStyle::SP_FileDialogDetailedView);
    m_delete = button("Delete", " Delete ", QStyle::SP_TrashIcon);
    button("Refresh", " Refresh", QStyle::SP_BrowserReload);
    auto *barLayout = new QHBoxLayout(clbMainBar);
    barLayout->setContentsMargins(pixels(30), pixels(30), pixels(30), 0);
    barLayout->addWidget(tlbMain);

    // Folder tree, find box and grid, side by side.
    tvwTemplateFolders = new QTreeWidget(this);
    tvwTemplateFolders->setObjectName(QStringLiteral("tvwTemplateFolders"));
    tvwTemplateFolders->setHeaderHidden(true);
    // Long names scroll rather than being cut.
    tvwTemplateFolders->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvwTemplateFolders->header()->setStretchLastSection(false);
    tvwTemplateFolders->installEventFilter(this);
    tvwTemplateFolders->viewport()->installEventFilter(this);

    auto *right = new QWidget(this);
    Label2 = new QLabel(QStringLiteral("Type Name or select from list"), right);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtFind = new QLineEdit(right);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setFixedWidth(pixels(3600));
    vsfTemplates = new QTableView(right);
    vsfTemplates->setObjectName(QStringLiteral("vsfTemplates"));
    vsfTemplates->setModel(m_model);
    vsfTemplates->setSelectionBehavior(QAbstractItemView::SelectRows);
    vsfTemplates->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vsfTemplates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsfTemplates->setWordWrap(false);
    vsfTemplates->verticalHeader()->hide();
    vsfTemplates->verticalHeader()->setDefaultSectionSize(vsfTemplates->fontMetrics().height() + 6);
    vsfTemplates->horizontalHeader()->setSectionsClickable(true);
    vsfTemplates->horizontalHeader()->setSortIndicatorShown(true);
    vsfTemplates->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    vsfTemplates->horizontalHeader()->setStretchLastSection(true);
    vsfTemplates->installEventFilter(this);
    const QList<RowSetModel::Column> &columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        vsfTemplates->setColumnHidden(c, columns.at(c).hidden);
        if (columns.at(c).widthTwips > 0)
            vsfTemplates->setColumnWidth(c, pixels(columns.at(c).widthTwips));
    }
    auto *findRow = new QHBoxLayout;
    findRow->setContentsMargins(pixels(100) - 1, pixels(60), 0, pixels(60));
    findRow->addWidget(Label2);
    findRow->addSpacing(pixels(60));
    findRow->addWidget(txtFind);
    findRow->addStretch();
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addLayout(findRow);
    rightLayout->addWidget(vsfTemplates, 1);

    picSlider = new QSplitter(Qt::Horizontal, this);
    picSlider->setObjectName(QStringLiteral("picSlider"));
    picSlider->setChildrenCollapsible(false);
    picSlider->setHandleWidth(pixels(45));
    picSlider->addWidget(tvwTemplateFolders);
    picSlider->addWidget(right);
    tvwTemplateFolders->setMinimumWidth(pixels(1000));
    right->setMinimumWidth(pixels(1000));
    picSlider->setStretchFactor(1, 1);
    picSlider->setSizes({pixels(2940), pixels(10920 - 2940)});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(clbMainBar);
    layout->addWidget(picSlider, 1);
    if (!m_management) {
        // A band of 1000 twips under tree and grid for Select.
        auto *band = new QWidget(this);
        band->setFixedHeight(pixels(1000));
        cmdSelect = new QPushButton(QStringLiteral("&Select"), band);
        cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
        cmdSelect->setFixedSize(pixels(1185), pixels(360));
        cmdSelect->setAutoDefault(false);
        auto *bandLayout = new QHBoxLayout(band);
        bandLayout->setContentsMargins(0, pixels(100), pixels(200), 0);
        bandLayout->addStretch();
        bandLayout->addWidget(cmdSelect, 0, Qt::AlignTop);
        layout->addWidget(band);
        connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    }

    // Esc closes, whatever has the focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    connect(tvwTemplateFolders, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (!m_fillingTree && node)
            tvwTemplateFolders_NodeClick(node);
    });
    connect(mnuSharedTemplateContext, &QAction::triggered, this, [this] { NewTemplate(); });
    connect(mnuTemplateFolderContext, &QAction::triggered, this, [this] { mnuTemplateFolderContext_Click(); });
    connect(mnuTemplateContext, &QMenu::aboutToShow, this, [this] {
        if (!m_menuFromTree) {
            mnuSharedTemplateContext->setText(QStringLiteral("Template"));
            mnuTemplateFolderContext->setText(QStringLiteral("Folder"));
        }
    });
    connect(mnuTemplateContext, &QMenu::aboutToHide, this, [this] { m_menuFromTree = false; });
    connect(vsfTemplates, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            TemplateProperties();
    });
    connect(vsfTemplates->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { vsfTemplates_Sort(section); });
    connect(txtFind, &QLineEdit::textChanged, this, [this] { txtFind_Change(); });
    connect(picSlider, &QSplitter::splitterMoved, this, [this] { tvwTemplateFolders->setFocus(); });
    connect(m_listing, &GridListing::rowsArrived, this, [this](const DbResultSet &rows) { this->rowsArrived(rows); });
    connect(m_listing, &GridListing::finished, this, [this] { rstTemplates_FetchComplete(); });
    connect(m_listing, &GridListing::failed, this, [this](const ErrorRecord &error) { listingFailed(error); });

    resize(pixels(10920), pixels(m_management ? 6215 : 6855));
    if (centreOn)
        move(centreOn->frameGeometry().center() - rect().center());
    Form_Load();
}

frmTemplateList::~frmTemplateList() = default;

void frmTemplateList::Form_Load()
{
    trapped(QStringLiteral("Template:Error occurred while laoding data.Sub:Form_Load()"), true, [this] {
        Load_TreeView();
        Load_Templates();
        if (!context().isAdmin()) {
            m_new->setEnabled(false);
            m_delete->setEnabled(false);
        }
    });
}

QTreeWidgetItem *frmTemplateList::addNode(QTreeWidgetItem *parent, const QString &key, const QString &text, bool root)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvwTemplateFolders);
    node->setText(0, text);
    node->setData(0, KeyRole, key);
    node->setIcon(0, style()->standardIcon(root ? QStyle::SP_DirHomeIcon : QStyle::SP_DirIcon));
    m_nodes.insert(key, node);
    return node;
}

void frmTemplateList::Load_TreeView()
{
    m_fillingTree = true;
    trapped(QStringLiteral("Template:Error occurred while laoding data.Sub:Load_TreeView()"), true, [this] {
        tvwTemplateFolders->clear();
        m_nodes.clear();
        DbResultSet rows = context().commands().SelectFolders();
        QTreeWidgetItem *root = addNode(nullptr, QString::fromLatin1(RootKey), QStringLiteral("Shared Templates"), true);
        root->setExpanded(true);
        QList<FolderTreeBuilder::Folder> folders;
        for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
            folders.append({rows.toInt(QStringLiteral("ID")), rows.text(QStringLiteral("NAME")),
                            rows.toInt(QStringLiteral("PARENTFOLDERID"))});
        const FolderTreeBuilder::Tree tree = FolderTreeBuilder::build(folders);
        for (const FolderTreeBuilder::Folder &folder : tree.placed)
            addNode(m_nodes.value(folderKey(folder.parentId)), folderKey(folder.id), folder.name, false);
        if (!tree.faults.isEmpty())
            elementNotFound();
        tvwTemplateFolders->setCurrentItem(root);
        mCurrentFolderKey = QString::fromLatin1(RootKey);
    });
    m_fillingTree = false;
}

void frmTemplateList::tvwTemplateFolders_NodeClick(QTreeWidgetItem *node)
{
    mCurrentFolderKey = node->data(0, KeyRole).toString();
    Load_Templates();
}

void frmTemplateList::Load_Templates()
{
    trapped(QStringLiteral("Template:Error occurred while loading Templates.Sub:Load_Templates()"), false, [this] {
        const qint32 folderId = folderIdOrThrow(mCurrentFolderKey);
        // A new listing silences the old one: no late rows reach this grid.
        m_listing->cancel();
        m_selectFirst = false;
        m_autoSelected = QPersistentModelIndex();
        m_model->clear();
        const qint32 count = context().commands().CountTemplates(folderId);
        m_selectFirst = count > 0;
        m_listing->start(context().gDBString, QString::fromLatin1(TemplateRepository::ListTemplatesSql), {folderId},
                         ListingChunk);
    });
}

void frmTemplateList::rowsArrived(const DbResultSet &rows)
{
    m_model->appendRows(rows);
    if (m_selectFirst && m_model->rowCount() > 0) {
        m_selectFirst = false;
        selectRow(0);
        m_autoSelected = QPersistentModelIndex(m_model->index(0, 0));
    }
}

void frmTemplateList::rstTemplates_FetchComplete()
{
    trapped(QStringLiteral("Template:Error occurred in rstTemplates_FetchComplete."), false, [this] {
        m_sort = sortStateAfterFetch();
        m_model->sort(column("NAME"), Qt::AscendingOrder);
        showSortIndicator();
        // The first row chosen while the rows came stays the top row.
        const QList<int> selected = selectedRows();
        if (m_autoSelected.isValid() && selected.size() == 1 && selected.first() == m_autoSelected.row())
            selectRow(0);
        m_autoSelected = QPersistentModelIndex();
    });
}

void frmTemplateList::listingFailed(const ErrorRecord &error)
{
    context().logError(error, QStringLiteral("Template:Error occurred while loading Templates.Sub:Load_Templates()"),
                       false);
    m_model->clear();
}

void frmTemplateList::vsfTemplates_Sort(int section)
{
    trapped(QStringLiteral("Template:Error occurred in vsfTemplates_BeforeSort."), false, [this, section] {
        // The header proposes the order it has just turned to.
        const qint16 proposed = vsfTemplates->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder ? 1 : 2;
        const QString key = m_model->key(section);
        m_sort = nextSortState(key, proposed, m_sort);
        const qint16 order = key == m_sort.key ? m_sort.order : proposed;
        m_model->sort(section, order == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
        showSortIndicator();
    });
}

void frmTemplateList::showSortIndicator()
{
    const int c = column(m_sort.key.toLatin1().constData());
    vsfTemplates->horizontalHeader()->setSortIndicator(c, m_sort.order == 2 ? Qt::DescendingOrder
                                                                              : Qt::AscendingOrder);
}

void frmTemplateList::txtFind_Change()
{
    trapped(QStringLiteral("Template:Error occurred in txtFind_Change."), false, [this] {
        if (m_model->rowCount() == 0)
            return;
        QStringList texts;
        const int text = column("MSG_TEXT");
        for (int r = 0; r < m_model->rowCount(); ++r)
            texts << m_model->text(r, text);
        const std::optional<int> found = findTemplateRow(texts, txtFind->text());
        if (!found)
            return;
        selectRow(*found);
        vsfTemplates->scrollTo(m_model->index(*found, column("NAME")));
    });
}

void frmTemplateList::cmdSelect_Click()
{
    trapped(QStringLiteral("Error occurred while selecting template. Sub:cmdSelect_Click()"), true, [this] {
        const QList<int> rows = selectedRows();
        if (m_model->rowCount() == 0 || rows.isEmpty()) {
            context().showMessage(QStringLiteral("No template selected."), MessageSink::Exclamation);
            return;
        }
        context().gSelectedTemplate = TextReaders::trimBlanks(cell(rows.first(), "MSG_TEXT"));
        close();
    });
}

void frmTemplateList::tlbMain_ButtonClick(const QString &key)
{
    const QString k = key.toUpper();
    if (k == QLatin1String("PROPERTIES"))
        TemplateProperties();
    else if (k == QLatin1String("DELETE"))
        DeleteSelectedItems();
    else if (k == QLatin1String("REFRESH"))
        Load_Templates();
}

bool frmTemplateList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tvwTemplateFolders) {
        if (event->type() == QEvent::FocusIn) {
            mTreeHasFocus = true;
        } else if (event->type() == QEvent::FocusOut) {
            // A menu or a box over the window takes the focus only for a while.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                mTreeHasFocus = false;
        }
    } else if (watched == tvwTemplateFolders->viewport() && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            mnuSharedTemplateContext->setText(QStringLiteral("New Template"));
            mnuTemplateFolderContext->setText(QStringLiteral("New Folder"));
            ShowTemplateMenu();
            return true;
        }
    } else if (watched == vsfTemplates && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete) {
            if (context().isAdmin())
                DeleteSelectedItems();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            TemplateProperties();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Record commands -------------------------------------------------------

void frmTemplateList::ShowTemplateMenu()
{
    if (!context().isAdmin())
        return;
    m_menuFromTree = true;
    mnuTemplateContext->popup(QCursor::pos());
}

void frmTemplateList::NewTemplate()
{
    trapped(QStringLiteral("Template:Error occured while adding New Template. Sub:NewTemplate()"), true, [this] {
        frmNewTemplate editor(this);
        editor.Folder_id = folderIdOrThrow(mCurrentFolderKey);
        editor.Mode = 0;
        editor.exec();
        if (editor.mTemplateId.isEmpty())
            return;
        // At the bottom, unsorted; the current row moves, the selection stays.
        m_model->appendRow({editor.mTemplateId.toInt(), editor.mTemplateFolderId.toInt(), editor.mTemplateName,
                            editor.mTemplateText});
        vsfTemplates->selectionModel()->setCurrentIndex(m_model->index(m_model->rowCount() - 1, column("NAME")),
                                                        QItemSelectionModel::NoUpdate);
    });
}

void frmTemplateList::mnuTemplateFolderContext_Click()
{
    trapped(QStringLiteral("Template:Error occurred while adding folders. Sub:mnuTemplateFolderContext_Click()"), true,
            [this] {
                frmSelectFolder editor(this);
                editor.Mode = 0;
                editor.ParentFolderId = folderIdOrThrow(mCurrentFolderKey);
                editor.exec();
                if (TextReaders::trimBlanks(editor.mFolderID).isEmpty())
                    return;
                QTreeWidgetItem *parent = m_nodes.value(u'F' + editor.mParentFolderID);
                if (!parent)
                    elementNotFound();
                addNode(parent, u'F' + editor.mFolderID, editor.mFolderName, false);
            });
}

void frmTemplateList::TemplateProperties()
{
    trapped(QStringLiteral("Template:Error occurred while modifying Template. Sub:TemplateProperties()"), true, [this] {
        const QList<int> rows = selectedRows();
        const int row = rows.isEmpty() ? -1 : rows.first();
        if (mTreeHasFocus) {
            if (mCurrentFolderKey.mid(1) == QLatin1String("0"))
                return;
            frmSelectFolder editor(this);
            editor.Mode = 1;
            editor.ID = folderIdOrThrow(mCurrentFolderKey);
            editor.exec();
            if (!editor.mFolderName.isEmpty() && tvwTemplateFolders->currentItem())
                tvwTemplateFolders->currentItem()->setText(0, editor.mFolderName);
            return;
        }
        if (m_model->rowCount() == 0 || row < 0)
            return;
        frmNewTemplate editor(this);
        editor.Folder_id = cell(row, "FOLDER_ID").toInt();
        editor.ID = cell(row, "ID").toInt();
        editor.Mode = 1;
        editor.exec();
        if (editor.mTemplateName.isEmpty())
            return;
        m_model->setFieldValue(row, m_model->columns().at(column("FOLDER_ID")).field, editor.mTemplateFolderId.toInt());
        m_model->setFieldValue(row, m_model->columns().at(column("NAME")).field, editor.mTemplateName);
        m_model->setFieldValue(row, m_model->columns().at(column("MSG_TEXT")).field, editor.mTemplateText);
    });
}

void frmTemplateList::DeleteSelectedItems()
{
    trapped(QStringLiteral("Template:Error occurred while deleting template(s)."), true, [this] {
        TemplatesContext &ctx = context();
        if (mTreeHasFocus) {
            const qint32 folderId = folderIdOrThrow(mCurrentFolderKey);
            if (folderId == 0) {
                ctx.showMessage(QStringLiteral("The item cannot be deleted."), MessageSink::Exclamation);
                return;
            }
            if (ctx.showMessage(QStringLiteral("Are you sure you want to completely delete the")
                                    + QStringLiteral(" selected folder and all its contents?"),
                                MessageSink::OkCancel)
                != MessageSink::Ok)
                return;
            // One transaction: on a failure nothing is deleted and the window
            // stays as it was.
            if (!ctx.commands().DeleteFolder(folderId)) {
                ctx.showMessage(
                    QStringLiteral("The selected folder contains child-folders.Please delete the child folders first."),
                    MessageSink::Exclamation);
                return;
            }
            m_listing->cancel();
            m_model->clear();
            QTreeWidgetItem *node = m_nodes.take(mCurrentFolderKey);
            QTreeWidgetItem *parent = node ? node->parent() : nullptr;
            {
                const QSignalBlocker blocker(tvwTemplateFolders);
                delete node;
                if (parent)
                    tvwTemplateFolders->setCurrentItem(parent);
            }
            // The node the tree selects next acts as clicked: the parent.
            if (parent)
                tvwTemplateFolders_NodeClick(parent);
            return;
        }
        if (m_model->rowCount() == 0)
            return;
        const QList<int> selected = selectedRows();
        if (selected.isEmpty())
            return;
        if (ctx.showMessage(QStringLiteral("Are you sure to delete the selected item(s)?"), MessageSink::OkCancel)
            != MessageSink::Ok)
            return;
        const QList<int> order = deletionOrder(selected);
        QList<qint32> ids;
        for (const int row : order)
            ids << cell(row, "ID").toInt();
        ctx.commands().DeleteTemplates(ids);
        for (const int row : order)
            m_model->removeRow(row);
        vsfTemplates->clearSelection();
        const QModelIndex current = vsfTemplates->currentIndex();
        if (current.isValid())
            selectRow(current.row());
    });
}

// ---- Grid helpers ----------------------------------------------------------

QList<int> frmTemplateList::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : vsfTemplates->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int frmTemplateList::column(const char *key) const
{
    return m_model->columnOf(QString::fromLatin1(key));
}

QString frmTemplateList::cell(int row, const char *key) const
{
    return m_model->text(row, column(key));
}

void frmTemplateList::selectRow(int row)
{
    const QModelIndex index = m_model->index(row, column("NAME"));
    vsfTemplates->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                               | QItemSelectionModel::Rows);
}

} // namespace templates
