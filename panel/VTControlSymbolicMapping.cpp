#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

#include "GXLayer.h"
#include "VTApplication.h"
#include "VTFeatureFinder.h"
#include "VTHostCatalogues.h"
#include "VTTemplateMenu.h"
#include "VTTemplateStore.h"

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLocale>
#include <QStandardItemModel>
#include <QTimer>
#include <QTranslator>

#include <memory>

using VTObjects::GXLayer;

// Resources live in this library; a host linking it statically must still
// find ":/icon/..." and ":/i18n/...".
static void initPanelResources()
{
    Q_INIT_RESOURCE(icons);
    Q_INIT_RESOURCE(vtcsm_translations);
}

namespace {

// The library's translator among the application's children.
const QString TranslatorName = QStringLiteral("vtcontrolsymbolicmapping");

} // namespace

bool VTControlSymbolicMapping::installTranslator(const QLocale& locale)
{
    initPanelResources();
    // The application owns the translator; a second call replaces it, and a
    // new application after the old one's end starts without one.
    QCoreApplication* application = QCoreApplication::instance();
    if (auto* installed = application ? application->findChild<QTranslator*>(TranslatorName, Qt::FindDirectChildrenOnly)
                                      : nullptr) {
        QCoreApplication::removeTranslator(installed);
        installed->setObjectName(QString());
        installed->deleteLater();
    }

    // In the user's order of preference: a user who puts English before a
    // language the library knows gets the English texts.
    for (const QString& language : locale.uiLanguages()) {
        const QLocale candidate(language);
        if (candidate.language() == QLocale::English || candidate.language() == QLocale::C)
            return candidate.language() == QLocale::English;
        auto translator = std::make_unique<QTranslator>();
        const QString file = QStringLiteral("vtcontrolsymbolicmapping_") + candidate.name();
        if (translator->load(file, QStringLiteral(":/i18n"))) {
            translator->setObjectName(TranslatorName);
            translator->setParent(application);
            QCoreApplication::installTranslator(translator.release());
            return true;
        }
    }
    return false;
}

VTControlSymbolicMapping::VTControlSymbolicMapping(VTMapInfoProvider* provider, QWidget* parent)
    : QDockWidget(parent, Qt::WindowFlags()),
      ui(new Ui::VTControlSymbolicMappingBase),
      m_mapInfoProvider(provider)
{
    initPanelResources();
    // Hosts may queue the failure reports, or record them with QSignalSpy.
    qRegisterMetaType<Failure>();
    ui->setupUi(this);

    ui->pushButton->setIcon(VTApplication::getThemeIcon(QStringLiteral("/Find.png")));
    ui->pushButton->setToolTip(tr("Search"));
    ui->lineEdit->setPlaceholderText(tr("Please enter keywords"));

    m_geometryIcons.clear();
    m_geometryIcons.insert(GXLayer::LT_UNKNOWN, QIcon(QStringLiteral(":/icon/parentnode.png")));
    m_geometryIcons.insert(GXLayer::LT_POINT, QIcon(QStringLiteral(":/icon/point.png")));
    m_geometryIcons.insert(GXLayer::LT_MULTIPOINT, QIcon(QStringLiteral(":/icon/point.png")));
    m_geometryIcons.insert(GXLayer::LT_POLYLINE, QIcon(QStringLiteral(":/icon/line.png")));
    m_geometryIcons.insert(GXLayer::LT_POLYGON, QIcon(QStringLiteral(":/icon/polygon.png")));

    initUi();
    createTemplatesMenu();
    setupConnections();
}

VTControlSymbolicMapping::~VTControlSymbolicMapping() { delete ui; }

void VTControlSymbolicMapping::initUi()
{
    m_model = new QStandardItemModel(0, 1, this);
    ui->treeView->setUniformRowHeights(true);
    ui->treeView->setModel(m_model);
    m_finder = new VTFeatureFinder(m_model, this);
    connectPaletteToTree();
    // The host knows where its users may keep templates: beside a private
    // application, or in the user's profile of an installed one.
    m_store = new VTTemplateStore(VTApplication::symbolicMappingTemplateFolder(), m_geometryIcons, this);
    m_catalogues = std::make_unique<VTHostCatalogues>(m_store);
    connect(m_catalogues.get(), &VTHostCatalogues::styleLibrariesChanged, this, &VTControlSymbolicMapping::reloadPalette);
    m_catalogues->reload();
    m_store->scan();
    m_store->watch();
    m_templates = new VTTemplateMenu(m_store, this);
}

void VTControlSymbolicMapping::setupConnections()
{
    connect(this, SIGNAL(visibilityChanged(bool)), this, SLOT(onVisibilityChanged(bool)));
    connect(ui->pushButton, SIGNAL(clicked(bool)), this, SLOT(onFind()));
    connect(ui->treeView, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(onTreeViewDoubleClicked(QModelIndex)));
    connect(ui->treeView, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(onContextMenuRequested(QPoint)));
    connect(ui->lineEdit, SIGNAL(textChanged(QString)), this, SLOT(resetFindPos()));
    connect(ui->treeView->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
            SLOT(onCurrentChanged(QModelIndex, QModelIndex)));
    connect(m_store, &VTTemplateStore::checkedTemplateSaved, this, [this] { reopenSavedTemplate(); });
    connect(m_store, &VTTemplateStore::checkedTemplateChanged, this, [this] { followOpenTemplate(); });
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && !m_catalogues->started())
            QTimer::singleShot(0, this, [this] { m_catalogues->start(); });
    });
}

void VTControlSymbolicMapping::reloadCatalogues() { m_catalogues->reload(); }
