// Every window the host opens, with the windows their toolbars open ("Novo", "Altera", "Filtro"
// and the others that need no outside service) and the dialogs those keep, walked offscreen on the
// demo database: no label, check box, button, tab or grid title cuts its caption, no two labels run
// together and no caption labels nothing. The windows walked are printed.
#include <QTemporaryDir>
#include <functional>
#include <iostream>

#include "host/AssistenteDevolucao.h"
#include "host/Bancos.h"
#include "host/Boletos.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "host/FretesCTRC.h"
#include "host/GerenciadorMDFe.h"
#include "host/LibraryWindow.h"
#include "host/ModelosDocumento.h"
#include "host/Monitoramento.h"
#include "host/NotasAvulsas.h"
#include "host/NotasFaturadas.h"
#include "host/PluginHost.h"
#include "host/PontoDeVenda.h"
#include "host/TitulosPagar.h"
#include "host/TitulosReceber.h"
#include "materials/U_Parametros_Materiais.h"
#include "platform/data/Connection.h"
#include "platform/data/TDataSet.h"
#include "platform/ui/Application.h"
#include "returns/U_Devolucao_Nota_Entrada.h"
#include "server/Session.h"
#include "tests/support/CaptionFit.h"
#include "tests/support/net/ManagerPeer.h"

#include <gtest/gtest.h>

namespace {

// The user of the walk: looks at every window shown modally, opens from each start window what
// its toolbar opens, and closes every window without saving; a question is answered No (or
// Cancel), a file chooser is cancelled.
class Passeio : public ui::TUserInteraction {
public:
    Passeio() : previous_(ui::Application->SetInteraction(this)) {}
    ~Passeio() override { ui::Application->SetInteraction(previous_); }
    Passeio(const Passeio&) = delete;
    Passeio& operator=(const Passeio&) = delete;

    ui::TInteractionAnswer Ask(const ui::TInteraction& pedido) override
    {
        ui::TInteractionAnswer resposta;
        resposta.result = ui::mrCancel;
        if (pedido.kind == ui::TInteractionKind::Message) {
            const auto botoes = ui::ButtonsInOrder(pedido.buttons);
            resposta.result = botoes.empty() ? ui::mrOk : ui::ModalResultOf(botoes.front());
            for (ui::TMsgDlgBtn preferido : {ui::mbNo, ui::mbCancel})
                if (std::find(botoes.begin(), botoes.end(), preferido) != botoes.end()) {
                    resposta.result = ui::ModalResultOf(preferido);
                    break;
                }
        } else if (pedido.kind == ui::TInteractionKind::OpenDocument
                   || pedido.kind == ui::TInteractionKind::PrintDocument) {
            resposta.result = ui::mrOk;
        }
        return resposta;
    }

    void RunModal(ui::TForm& form) override
    {
        abertas << form.ClassName();
        olha(form);
        if (profundidade_ == 0) {
            ++profundidade_;
            for (const QString& nome : botoesDaBarra(form))
                clica(form, nome);
            // A record of another kind, whose detail shows what the first one hides.
            if (outraLinha && !form.ModalEnded() && outraLinha(form)) {
                variante_ = QStringLiteral(" (another row)");
                clica(form, QStringLiteral("B_Altera"));
                variante_.clear();
            }
            --profundidade_;
        }
        // Left as a user leaves it, so that what its closing puts back is back for the next time.
        if (!form.ModalEnded())
            ui::Dispatch([&form] { form.Close(); });
        if (!form.ModalEnded())
            form.AbandonModal(ui::mrCancel);
    }

    // The window, and the windows it keeps ready to show (a detail's own dialogs).
    void olha(const ui::TForm& form)
    {
        if (vistas.contains(form.ClassName() + variante_))
            return;
        vistas << form.ClassName() + variante_;
        faltas << support::CaptionFaults(form);
        for (const core::TComponent* c : form.ComponentList())
            if (const auto* dela = dynamic_cast<const ui::TForm*>(c))
                olha(*dela);
    }

    QStringList abertas;   // every window shown, in order
    QStringList vistas;    // the classes walked, each once
    QStringList faltas;
    // Moves the start window to a record of another kind, or says there is none.
    std::function<bool(ui::TForm&)> outraLinha;

private:
    // "Novo", "Altera", "Filtro", then the toolbar's other buttons in its order: all but the one
    // that closes the window, the one that deletes, and those that reach an outside service.
    static QStringList botoesDaBarra(const ui::TForm& form)
    {
        QStringList nomes = {QStringLiteral("B_Novo"), QStringLiteral("B_Altera"), QStringLiteral("B_Filtro")};
        const QStringList fora = {QStringLiteral("B_Sair"), QStringLiteral("B_Exclui")};
        for (const core::TComponent* c : form.ComponentList()) {
            const auto* botao = dynamic_cast<const ui::TControl*>(c);
            if (botao && dynamic_cast<const ui::TToolBar*>(botao->Parent()) && !botao->Caption().isEmpty()
                && !nomes.contains(botao->Name()) && !fora.contains(botao->Name())
                && !BotoesQuePedemServico.contains(form.ClassName() + QLatin1Char('.') + botao->Name()))
                nomes << botao->Name();
        }
        return nomes;
    }

    static void clica(ui::TForm& form, const QString& nome)
    {
        auto* botao = dynamic_cast<ui::TControl*>(form.FindComponent(nome));
        if (botao && botao->Enabled() && botao->Widget() && botao->Widget()->isVisibleTo(form.Widget())
            && !form.ModalEnded())
            ui::Dispatch([botao] { botao->Click(); });
    }

    // Toolbar buttons the walk leaves alone, as "<window class>.<button>", with why.
    static inline const QStringList BotoesQuePedemServico = {};

    ui::TUserInteraction* previous_;
    int profundidade_ = 0;
    QString variante_;
};

// Overlaps the windows' descriptions place on purpose, as "<window>.<label> overlaps <label>" or
// "<window>.<control> covers <control>": controls in one place of which the window shows one at a
// time, as it is walked before it first shows.
const QStringList SobreposicoesDasJanelas = {
    "F_Frete_CTRC_Nota.Panel_NFe covers Panel_1A",          // an invoice of model 1A, or an NF-e
    "F_Frete_CTRC_Nota.Panel_Propria covers Panel_Chave",   // one of the company's own, or by its key
    "F_Nota_Avulsa_Detalhe.DBEdit21 covers DBCheckBox1",    // the complement number shown moves the box
};
// Texts that stand alone by their window's description, labelling nothing: a wizard's
// instructions, a preview's page count.
const QStringList TextosSoltos = {
    "F_DevolucaoMercadoriaAssistente.Lb_Pagina5_1", "F_DevolucaoMercadoriaAssistente.Lb_Pagina6_1",
    "F_DevolucaoMercadoriaAssistente.Lb_Pagina7_1", "F_DevolucaoMercadoriaAssistente.Lb_Pagina10_1",
    "F_Preview.L_Status",
};

bool PostoDeProposito(const QString& falta)
{
    return SobreposicoesDasJanelas.contains(falta)
           || (falta.endsWith(QLatin1String(" labels nothing"))
               && TextosSoltos.contains(falta.section(QLatin1Char(' '), 0, 0)));
}

TEST(JanelasDoHost, NoCaptionIsCutAndNoTwoLabelsRunTogether)
{
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    opcoes.screenshot.clear();
    auto session = host::openDemoDatabase(opcoes.database);
    const auto papel = host::lendDemoRolePassword(*session);
    const std::shared_ptr<db::Connection> conexao = db::embeddedConnection(*session);
    const auto gerenciador = host::startDemoManager(*session);
    host::HostOptions empresa61 = opcoes;
    empresa61.company = 61;

    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    Passeio passeio;
    const auto janela = [&](auto criaEMostra) { return host::runLibraryWindow(conexao, opcoes, out, err, criaEMostra); };
    // The payables list opens a title of its own first; one of an incoming invoice shows more.
    const auto tituloDeNota = [](ui::TForm& lista) {
        auto* q = dynamic_cast<db::TDataSet*>(lista.FindComponent(QStringLiteral("Q_TituloPagar")));
        return q && q->Locate(QStringLiteral("ORIGEM"), QStringLiteral("M"));
    };
    struct Entrada {
        const char* nome;
        std::function<int()> roda;
        std::function<bool(ui::TForm&)> outraLinha = {};
    };
    const std::vector<Entrada> entradas = {
        {"devplug", [&] { return janela([] {
             core::Owned<TF_Devolucao_Nota_Entrada> f(core::Create<TF_Devolucao_Nota_Entrada>(ui::Application.operator->()));
             f->ShowModal(); }); }},
        {"matplug", [&] { return janela([] {
             core::Owned<TF_Parametros_Materiais> f(core::Create<TF_Parametros_Materiais>(ui::Application.operator->()));
             f->ShowModal(); }); }},
        {"--goods-return 5001", [&] { return host::runGoodsReturnAssistant(conexao, opcoes, {5001, 0}, out, err); }},
        {"--payables", [&] { return host::runPayables(conexao, opcoes, out, err); }, tituloDeNota},
        {"--receivables", [&] { return host::runReceivables(conexao, opcoes, out, err); }},
        {"--collection-instructions", [&] { return host::runCollectionInstructions(conexao, opcoes, out, err); }},
        {"--settlement", [&] { return host::runSettlement(conexao, opcoes, out, err); }},
        {"--banks", [&] { return host::runBanks(conexao, opcoes, out, err); }},
        {"--duplicatas 7101", [&] { return host::runDuplicatas(conexao, opcoes, {7101}, out, err); }},
        {"--mdfe 801,802,803", [&] { return host::runMDFeManager(conexao, opcoes, {801, 802, 803}, out, err); }},
        {"--loads 9601", [&] { return host::runLoadManager(conexao, opcoes, {9601}, out, err); }},
        {"--nfse 9801,9802", [&] { return host::runNFSeManager(conexao, opcoes, {9801, 9802}, out, err); }},
        {"--invoice-layouts", [&] { return host::runInvoiceLayouts(conexao, opcoes, out, err); }},
        {"--document-models", [&] { return host::runDocumentModels(conexao, opcoes, out, err); }},
        {"--pos 1", [&] { return host::runPontoDeVenda(conexao, opcoes, 1, out, err); }},
        {"--load-invoices 9701", [&] { return host::runLoadInvoiceList(conexao, opcoes, 9701, false, out, err); }},
        {"--monitoring 9861 --company 61", [&] { return host::runMonitoringWindow(conexao, empresa61, 9861, out, err); }},
        {"--freight-bills", [&] { return host::runFreightBills(conexao, opcoes, out, err); }},
        {"--cargo-manifests", [&] { return host::runCargoManifests(conexao, opcoes, out, err); }},
        {"--invoices", [&] { return host::runInvoiceList(conexao, opcoes, out, err); }},
    };
    for (const auto& [entrada, roda, outraLinha] : entradas) {
        SCOPED_TRACE(entrada);
        const qsizetype antes = passeio.abertas.size();
        passeio.outraLinha = outraLinha;
        EXPECT_EQ(roda(), 0) << erros.toStdString();
        EXPECT_GT(passeio.abertas.size(), antes) << "the host showed no window";
        std::cout << entrada << ":";
        for (qsizetype i = antes; i < passeio.abertas.size(); ++i)
            std::cout << ' ' << passeio.abertas.at(i).toStdString();
        std::cout << '\n';
    }
    QStringList faltas;
    for (const QString& f : passeio.faltas)
        if (!PostoDeProposito(f) && !faltas.contains(f))
            faltas << f;
    EXPECT_EQ(faltas, QStringList()) << faltas.join(QLatin1Char('\n')).toStdString();
}

} // namespace
