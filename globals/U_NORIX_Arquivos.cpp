// Files of the workstation: grid exports, opening and printing with the desktop's program, PDF
// merge, special folders and names.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <dlfcn.h>
#include <unistd.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/db/GridExport.h"
#include "platform/ui/db/cxGrid.h"

namespace U_NORIX {

QString SelecionaArquivoExcel()
{
    ui::TSaveDialog dialogo(nullptr);
    dialogo.Title = QStringLiteral("Exportar dados do grid");
    dialogo.Filter = QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");
    // A name typed without an extension gets .xlsx, which the export writes (not a refused "Null").
    dialogo.DefaultExt = QStringLiteral("xlsx");
    if (!dialogo.Execute())
        return {};
    QString arquivo = dialogo.FileName;
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".xlsx");
    if (QFileInfo::exists(arquivo)
        && ui::MessageDlg(QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), ui::mtConfirmation, ui::mbYesNo)
               != ui::mrYes)
        return {};
    return arquivo;
}

void ExportaGridExcel(ui::DataGridView* grid)
{
    const QString arquivo = SelecionaArquivoExcel();
    if (arquivo.isEmpty() || !grid)
        return;
    const QString extensao = QFileInfo(arquivo).suffix().toUpper();
    if (extensao != QLatin1String("XLSX") && extensao != QLatin1String("XLS"))
        throw core::Exception(QStringLiteral("Extensão de arquivo não suportada!"));
    ui::ExportGridToSpreadsheet(*grid, arquivo, true);
    ui::MessageDlg(QStringLiteral("Exportação do grid concluída."), ui::mtInformation, {ui::mbOK});
}

void ExportaGridExcel(ui::TcxGrid* grid)
{
    ui::TcxGridTableView* view = grid ? grid->ActiveView() : nullptr;
    ExportaGridExcel(view ? view->View() : nullptr);
}

QString UneArquivosPDF(const QStringList& arquivos, const QString& saida)
{
    const QString caminho = QDir(QDir::tempPath()).filePath(saida);
    // One document is already its own union: copied as it is, without reading and writing it again.
    if (arquivos.size() == 1) {
        if (caminho == QFileInfo(arquivos.front()).absoluteFilePath())
            return caminho;
        QFile::remove(caminho);
        if (!QFile::copy(arquivos.front(), caminho))
            throw core::Exception(QStringLiteral("Não foi possível unir os arquivos PDF: %1 não pôde ser lido.").arg(arquivos.front()));
        return caminho;
    }
    try {
        QPDF destino;
        destino.emptyPDF();
        QPDFPageDocumentHelper paginasDestino(destino);
        // The sources must live until the output is written: their pages are copied lazily.
        std::vector<std::unique_ptr<QPDF>> origens;
        for (const QString& arquivo : arquivos) {
            auto origem = std::make_unique<QPDF>();
            const QByteArray nomeOrigem = QFile::encodeName(arquivo);
            origem->processFile(nomeOrigem.constData());
            for (QPDFPageObjectHelper& pagina : QPDFPageDocumentHelper(*origem).getAllPages())
                paginasDestino.addPage(pagina, false);
            origens.push_back(std::move(origem));
        }
        // The writer keeps the name's pointer until it writes.
        const QByteArray nomeSaida = QFile::encodeName(caminho);
        QPDFWriter escritor(destino, nomeSaida.constData());
        escritor.write();
    } catch (const std::exception& e) {
        throw core::Exception(QString::fromUtf8(e.what()));
    }
    return caminho;
}

namespace {

bool NaPastaTemporaria(const QString& caminho)
{
    const QString temporaria = QDir(QDir::tempPath()).canonicalPath();
    return !temporaria.isEmpty() && QFileInfo(caminho).canonicalFilePath().startsWith(temporaria + QLatin1Char('/'));
}

// A file of the temporary folder is copied where it lasts (the folder is emptied, and the window
// that wrote it may remove its own folder on closing); any other file stays where it is.
QString GuardaOndeOUsuarioAcha(const QString& caminho)
{
    if (!NaPastaTemporaria(caminho))
        return QFileInfo(caminho).absoluteFilePath();
    QDir pasta(PastaArquivosGuardados());
    if (!pasta.mkpath(QStringLiteral(".")))
        return QFileInfo(caminho).absoluteFilePath();
    const QFileInfo origem(caminho);
    QString destino = pasta.filePath(origem.fileName());
    for (int n = 2; QFileInfo::exists(destino); ++n)
        destino = pasta.filePath(origem.completeBaseName() + QStringLiteral(" (%1)").arg(n)
                                 + (origem.suffix().isEmpty() ? QString() : QLatin1Char('.') + origem.suffix()));
    return QFile::copy(caminho, destino) ? destino : origem.absoluteFilePath();
}

bool Entrega(ui::TInteractionKind tipo, const QString& caminho, const QString& aviso, const QString& impressora = QString(),
             int copias = 1)
{
    if (!QFileInfo(caminho).isFile())
        return false;
    ui::TInteraction pedido;
    pedido.kind = tipo;
    pedido.text = caminho;
    pedido.value = caminho;
    pedido.printer = impressora;
    pedido.copies = copias;
    if (ui::Application->Interaction().Ask(pedido).result == ui::mrOk)
        return true;
    // The desktop has no program for the file (or no print service): the user learns where it is
    // rather than waiting for a window that never comes.
    ui::MessageDlg(aviso + QStringLiteral("\n\nO arquivo está em:\n") + GuardaOndeOUsuarioAcha(caminho),
                   ui::mtWarning, {ui::mbOK});
    return false;
}

} // namespace

QString PastaArquivosGuardados()
{
    const QString configurada = core::InstallationSetting(QStringLiteral("NORIX_PASTA_ARQUIVOS"));
    if (!configurada.isEmpty())
        return configurada;
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documentos.isEmpty() ? QDir::homePath() : documentos;
}

bool AbreArquivo(const QString& caminho, const QString& aviso)
{
    return Entrega(ui::TInteractionKind::OpenDocument, caminho,
                   aviso.isEmpty() ? QStringLiteral("Não há neste computador um programa que abra o arquivo.") : aviso);
}

bool ImprimeArquivo(const QString& caminho, const QString& impressora, int copias)
{
    return Entrega(ui::TInteractionKind::PrintDocument, caminho,
                   QStringLiteral("Não foi possível mandar o arquivo à impressora."), impressora, copias);
}

bool ExecutaComoAdministrador(const QString& programa, const QString& parametros)
{
    // Nothing here runs a program with raised rights: the request is refused as a declined
    // elevation would be.
    return false;
}

void RegistraDLL(const QString& dll, bool registra, int exibeMensagem)
{
    const QString erro = !QFileInfo(dll).isFile() ? QStringLiteral("Arquivo não encontrado.")
                                                  : QStringLiteral("O registro de componentes não existe neste sistema.");
    if (!DLLCarregavel(dll))
        return;
    ui::MessageDlg(QStringLiteral("Atenção não foi possível registrar a DLL %1\r%2").arg(dll, erro), ui::mtError,
                   {ui::mbOK});
}

void InstalaComponentePDF(int exibeMensagem)
{
    const QString origem = QCoreApplication::applicationDirPath();
    const QString destino = QDir(PastaDadosComuns()).filePath(QStringLiteral("Quorvane"));
    QDir().mkpath(destino);
    for (auto [de, para] : {std::pair{"PDFSplitMerge.DLL", "PDFSplitMerge.DLL"}, {"pdfkit.dll", "pdfkit.DLL"}}) {
        const QString alvo = QDir(destino).filePath(QLatin1String(para));
        if (!QFileInfo::exists(alvo))
            QFile::copy(QDir(origem).filePath(QLatin1String(de)), alvo);
    }
    RegistraDLL(QDir(destino).filePath(QStringLiteral("PDFSplitMerge.DLL")), true, exibeMensagem);
}

bool DLLCarregavel(const QString& dll)
{
    // Only a file given by its path is tried: a bare name is never looked up on the search path.
    if (!QFileInfo(dll).isAbsolute() || !QFileInfo(dll).isFile())
        return false;
    void* handle = dlopen(QFile::encodeName(dll).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

QString PastaSistema()
{
    return QStringLiteral("/usr/lib");
}

QString PastaEspecial(int pasta)
{
    switch (pasta) {
    case CSIDL_APPDATA: return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case CSIDL_COMMON_APPDATA: {
        const QStringList pastas = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        return pastas.isEmpty() ? QString() : pastas.last();
    }
    case CSIDL_PERSONAL: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case CSIDL_DESKTOP: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    default: return {};
    }
}

QString PastaDadosComuns()
{
    return PastaEspecial(CSIDL_COMMON_APPDATA);
}

QString LocalizaRegsvr32()
{
    return {};
}

QString NomeComputadorCliente()
{
    // On a terminal server the session names the remote client; a console session or a name
    // garbled by a wrong code page is no client name.
    const QString cliente = qEnvironmentVariable("ClientName").trimmed();
    if (cliente.size() >= 4 && cliente.compare(QLatin1String("Console"), Qt::CaseInsensitive) != 0
        && cliente.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) != 0
        && !cliente.contains(QLatin1Char('?')) && !cliente.contains(QChar(0xFF)))
        return cliente.toUpper();
    char nome[256] = {};
    if (gethostname(nome, sizeof nome - 1) != 0)
        return {};
    return QString::fromLocal8Bit(nome).left(15).toUpper();
}

QString NomeModulo()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&NomeModulo), &info) && info.dli_fname)
        return QFile::decodeName(info.dli_fname).left(260);
    return {};
}

QString NomeArquivoSeguro(const QString& nome)
{
    QString seguro;
    for (QChar c : nome)
        seguro += (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QLatin1Char('_') : c;
    seguro = seguro.trimmed();
    while (seguro.startsWith(QLatin1Char('.')))
        seguro.remove(0, 1);
    return seguro.isEmpty() ? QStringLiteral("arquivo") : seguro.left(200);
}

} // namespace U_NORIX
