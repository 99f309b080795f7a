// The paper of a load's invoices ("Documentos"), their certificates and the undo of the load's
// invoicing ("Desfazer Faturamento") with the reclassification webhook told first: driven from
// the load tab as a user, the previews and messages the user sees, the rows read back.
#include "tests/edoc/EDocWindow.h"

#include "edoc/dialogs/U_eDoc_Impressao_Comprovantes.h"
#include "edoc/integration/Conexao.h"
#include "edoc/integration/Reclassificacao.h"
#include "framework/U_Erro.h"
#include "framework/U_Preview.h"
#include "globals/RotinasConfiguradas.h"
#include "globals/U_NORIX.h"
#include "server/Users.h"
#include "tests/edoc/templates/OfficeFalso.h"
#include "tests/support/net/HttpPeer.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

using edoctest::EDocWindow;

// Fixture that lays out load 77 with three authorised notes, a credit voucher, pallets and two
// older receipts, then drives the manager window over them. Tests first change rows, then commit,
// then open the window through abreRomaneio, and read previews and tables back once it has closed.
// The fixtures for receipts and for the undo derive from it and add their own rows after its
// SetUp. The ids 9101 to 9103 stand for notes 701 to 703 in the expected texts.
class DocumentosPack : public EDocWindow {
protected:
    // The base window's SetUp runs first because the inserts below go through the session it
    // leaves ready. Derived fixtures call this one in the same way and rely on its rows being
    // committed at the end.
    void SetUp() override
    {
        EDocWindow::SetUp();
        // The notes below are billed under this kind 1 and belong to load 77, so both rows go in
        // before them. The boleto test moves one note to a second kind, of type BO.
        exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (1, 'Carteira', 'CA')");
        exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO) VALUES (77)");
        notaDoRomaneio(9101, 701, 'A');
        notaDoRomaneio(9102, 702, 'A');
        notaDoRomaneio(9103, 703, 'A');
        // A return with a credit voucher for the first note, and its pallets.
        exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, DATA_ENTRADA, "
             "VALOR_TOTAL, VOUCHER_UTILIZADO) VALUES (60, 1, 4410, TRUNC(SYSDATE), 250.75, 0)");
        // This row ties entry 60 to note 9101, which is why the voucher is expected to show the
        // return 4410, its value 250,75 and the outgoing note 701 together.
        exec("INSERT INTO NORIX_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_SAIDA, "
             "OPCAO_DEVOLUCAO, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 9101, 'C', 60)");
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL_PALETE (ID_NOTA_FISCAL, TIPO_PALETE, QUANTIDADE) VALUES (9101, 'PBR', 12)");
        // The customer's receipts: one of ten days ago still out, one back.
        exec("UPDATE NORIX_VEN.PARAMETROS SET IMPRIME_CANHOTO_PENDENTE_FAT = 1, CANHOTO_PENDENTE_DIAS = 5");
        // Both notes are issued ten days back, beyond the limit of 5 days set above, so the stub
        // number is what tells them apart: 650 has one and must stay out of the pending report,
        // 651 has none and must be listed.
        notaAntiga(9150, 650, "NR-1");
        notaAntiga(9151, 651, QString());
        session_->commit();
    }

    // Builds one billed note of a load. The same id becomes the key of the fiscal note, the order
    // and the outgoing note, so a test can use 9102 in whichever of the three tables it changes.
    // The load defaults to 77; another one must already have its ROMANEIO row, as the term of
    // commitment test provides for 78.
    void notaDoRomaneio(int id, int numero, char situacao, int romaneio = 77)
    {
        nota(id, QString(QChar(situacao)), 1, QString());
        // A placeholder number used twice takes the same value, so two values fill three places
        // here. In the insert into NOTA_SAIDA below, three values fill five.
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET NUMERO_DOCUMENTO = :1, SEQUENCIAL_NOTA = :2 WHERE ID_NOTA_FISCAL = :2",
             {numero, id});
        exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, DATA_EMISSAO) "
             "VALUES (:1, 1, :2, TRUNC(SYSDATE))",
             {id, romaneio});
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, "
             "SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, ID_ESPECIE_COBRANCA, SITUACAO) VALUES (:1, 1, :1, :2, :1, :3, 1, 'G')",
             {id, numero, romaneio});
    }

    // Builds a note outside the load, with neither order nor load number, so it never appears in
    // the load's grid and matters just for the pending receipts. An empty canhoto writes no stub
    // row at all, which is what leaves the receipt outstanding.
    void notaAntiga(int id, int numero, const QString& canhoto)
    {
        nota(id, "A", 1, QString());
        // The plate is read back in the pending receipts report, so changing it here means
        // changing ReportsShowTheirRows too.
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET NUMERO_DOCUMENTO = :1, DATA_EMISSAO = TRUNC(SYSDATE) - 10, "
             "PLACA_VEICULO = 'AAA1B22' WHERE ID_NOTA_FISCAL = :2",
             {numero, id});
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA) "
             "VALUES (:1, 1, :1, :2)",
             {id, numero});
        if (!canhoto.isEmpty())
            exec("INSERT INTO NORIX_MAT.NOTA_SAIDA_CANHOTO (SEQUENCIAL_NOTA_SAIDA, NUMERO_CANHOTO) VALUES (:1, :2)",
                 {id, canhoto});
    }

    // Sets the installation's duplicate layout; an empty text means that none is configured. The
    // old row is deleted first so that a single configuration row exists however often a test
    // calls this. The commit also covers what the caller changed just before, which DecisionTable
    // relies on for its case preparation.
    void configura(const QString& duplicata)
    {
        exec("DELETE FROM NORIX.CONFIG_NORIX");
        exec("INSERT INTO NORIX.CONFIG_NORIX (CODIGO_PAIS_EMPRESA, IMPRIME_DUPLICATA) VALUES (1058, :1)", {duplicata});
        session_->commit();
    }

    // Opens the manager on load 77 with every note ticked; `acao` acts as the user.
    void abreRomaneio(const std::function<void(TF_eDoc&)>& acao)
    {
        // Key list 14 carries the loads the manager is to open. A test that wants a second load
        // adds its own row to the list before calling this.
        exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 77)");
        session_->commit();
        // The first callable opens the manager on the load, the second acts while the window is
        // up. Whatever is needed from the window's controls must be copied out inside `acao`.
        abreCom([](TF_eDoc& e) { e.gerenciarRomaneio(); }, [&](TF_eDoc& e) {
            // The ticking happens before `acao` runs, so a test that wants fewer notes has to
            // clear the selection itself first.
            gui::click(*e.b_SelecionarTodos);
            acao(e);
        });
    }

    // The reports shown in preview windows, by name, with their page counts.
    QStringList previsoes;
    // Sets the answer to preview windows: note the report's name, optionally save a picture under
    // the given prefix, and close. The names pile up in previsoes in the order shown, and nothing
    // is cleared here, so a test with several rounds must empty the list between them.
    void gravaPrevisoes(const QString& foto = QString())
    {
        // The prefix is captured by value because the handler runs later, when this method's
        // argument no longer exists.
        user.onModal("TF_Preview", [this, foto](ui::TForm& f) {
            auto& p = static_cast<TF_Preview&>(f);
            previsoes << p.ppViewer1->Report()->Name();
            if (!foto.isEmpty())
                gui::savePicture(f, picturePath(foto + p.ppViewer1->Report()->Name() + ".png"));
            return ui::mrCancel;
        });
    }
};

// What the pack prints, by the configured duplicate layout and the notes' situations: nothing
// unless every note is authorised or in contingency, then the duplicates, the boletos, the return
// voucher, the pending receipts and the pallet voucher.
TEST_F(DocumentosPack, DecisionTable)
{
    QStringList chamadas;
    // The routine reads key list 8 while it is being called, since the list has to be empty again
    // by the time the window closes. It also holds a reference to the local chamadas, so it must
    // not stay registered after the test.
    RotinasDuplicataEdoc().Registra("EX_EDOC_IMPRESSAO_DUPLICATA_LOSTRAVIM", [&](TF_eDoc&) {
        for (const QVariantList& r : rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 8 ORDER BY NUMERO"))
            chamadas << r.value(0).toString();
    });
    // The lists are compared with their order, so this also fixes the sequence: return voucher,
    // pending receipts, pallet voucher.
    const QStringList todos = {"ppVoucher", "ppRelatorio", "ValePallet"};
    // One row of the table: the configured layout, a change to the rows, and what must follow from
    // both.
    struct Caso {
        const char* nome;
        QString duplicata;
        // Runs after the common reset and before the commit in configura, so it need not commit by
        // itself.
        std::function<void()> prepara;
        QStringList duplicatas;        // what the installation's routine saw in key list 8
        // The exact texts, in full; an empty list means the click is expected to pass without a
        // message.
        QStringList mensagens;
        QStringList relatorios;
    };
    // The first case writes the routine's name in lower case although it was registered in
    // capitals, so the lookup must ignore case. Two further names that are not registered end
    // differently: the one beginning with EX_ costs a message and the pack goes on, while
    // LAYOUT_DA_FILIAL stops the pack before its first report.
    const std::vector<Caso> casos{
        {"rotina da instalação", "ex_edoc_impressao_duplicata_lostravim", [] {}, {"9101", "9102", "9103"}, {}, todos},
        {"nota cancelada: a recusa antes das duplicatas", "EX_EDOC_IMPRESSAO_DUPLICATA_LOSTRAVIM",
         [&] { exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'C' WHERE ID_NOTA_FISCAL = 9102"); },
         {},
         {"Não é permitido a impressão dos Documentos da(s) nota(s) 702 pois somente é permitido a impressão de "
          "Documentos de notas fiscais Autorizadas ou Emitidas em Contingência! "},
         {}},
        {"em contingência passa, em digitação normal não", "",
         [&] {
             // Situation P with issue form 5 counts as contingency and passes, while D with form 1
             // does not. The message must therefore name 703 alone, yet one such note is enough to
             // hold back the paper of the other two.
             exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'P', FORMA_EMISSAO = 5 WHERE ID_NOTA_FISCAL = 9102");
             exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'D', FORMA_EMISSAO = 1 WHERE ID_NOTA_FISCAL = 9103");
         },
         {},
         {"Não é permitido a impressão dos Documentos da(s) nota(s) 703 pois somente é permitido a impressão de "
          "Documentos de notas fiscais Autorizadas ou Emitidas em Contingência! "},
         {}},
        {"sem layout: nenhuma duplicata, sem aviso", "", [] {}, {}, {}, todos},
        {"rotina desconhecida: a caixa, e o pacote segue", "EX_IMPRESSAO_DUPLICATA_MORVANTHAL", [] {}, {},
         {"Não foi possível executar a impressão da(s) duplicata(s)!"}, todos},
        {"layout não homologado para", "LAYOUT_DA_FILIAL", [] {}, {},
         {"Layout de Duplicata (LAYOUT_DA_FILIAL) não homologado para o eDoc! Verifique os parametros de configuração do "
          "sistema."},
         {}},
        {"voucher já usado e canhoto devolvido", "",
         [&] {
             // The used voucher takes ppVoucher away, and the stub for 9151 on the next line
             // leaves no receipt pending, so ppRelatorio goes too. Of the three reports the pallet
             // voucher is left.
             exec("UPDATE NORIX_MAT.NOTA_ENTRADA SET VOUCHER_UTILIZADO = 1");
             exec("INSERT INTO NORIX_MAT.NOTA_SAIDA_CANHOTO (SEQUENCIAL_NOTA_SAIDA, NUMERO_CANHOTO) VALUES (9151, 'NR-2')");
         },
         {}, {}, {"ValePallet"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Earlier cases have committed their changes, so the state is put back before the next
        // one. The issue form is reset along with the situation because the contingency case
        // alters both. The delete names just 9151, as the stub of 9150 belongs to the fixture.
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A', FORMA_EMISSAO = 1 WHERE ID_NOTA_FISCAL IN (9101, 9102, 9103)");
        exec("UPDATE NORIX_MAT.NOTA_ENTRADA SET VOUCHER_UTILIZADO = 0");
        exec("DELETE FROM NORIX_MAT.NOTA_SAIDA_CANHOTO WHERE SEQUENCIAL_NOTA_SAIDA = 9151");
        c.prepara();
        // Must follow prepara, since its commit is what closes the case's changes before the
        // window opens.
        configura(c.duplicata);
        chamadas.clear();
        previsoes.clear();
        gravaPrevisoes();
        abreRomaneio([&](TF_eDoc& e) {
            ASSERT_TRUE(e.btnDocumentos->Enabled());
            // The messages are announced before the click because they appear while the click is
            // still being handled.
            for (const QString& m : c.mensagens)
                user.expectMessage(m);
            gui::click(*e.btnDocumentos);
            user.verify();
            // Both buttons must be usable again after the pack, whether it printed, was refused or
            // hit an unknown layout.
            EXPECT_TRUE(e.btnDocumentos->Enabled());
            EXPECT_TRUE(e.btnEnvia->Enabled());
        });
        EXPECT_EQ(chamadas, c.duplicatas);
        EXPECT_EQ(previsoes, c.relatorios);
        // The working key lists must be left empty on the refused cases as well; rows left behind
        // would mix into the next selection.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE IN (7, 8, 9)"), (QList<QVariantList>{{0}}));
    }
    // The registry is reached through a global function and outlives this test, whereas the
    // routine refers to the local chamadas.
    RotinasDuplicataEdoc().Remove("EX_EDOC_IMPRESSAO_DUPLICATA_LOSTRAVIM");
}

// The reports' contents: the voucher's return and value, the one receipt still out, the pallets.
TEST_F(DocumentosPack, ReportsShowTheirRows)
{
    configura(QString());
    QMap<QString, QString> textos;
    // The texts have to be taken here, while the preview still holds its report. All pages are
    // joined into one string per report, with a bar between texts so that a check can ask for a
    // whole text.
    user.onModal("TF_Preview", [&](ui::TForm& f) {
        auto& p = static_cast<TF_Preview&>(f);
        rpt::TReport* r = p.ppViewer1->Report();
        QStringList linhas;
        for (const rpt::TPreparedPage& pagina : r->Pages())
            linhas << pagina.Texts();
        textos[r->Name()] = linhas.join('|');
        gui::savePicture(f, picturePath("pack_" + r->Name() + ".png"));
        return ui::mrCancel;
    });
    abreRomaneio([&](TF_eDoc& e) { gui::click(*e.btnDocumentos); });
    // QMap sorts its keys by character code and capitals come before small letters, so ValePallet
    // leads. This order says nothing about the order of printing, which DecisionTable checks.
    ASSERT_EQ(textos.keys(), (QStringList{"ValePallet", "ppRelatorio", "ppVoucher"}));
    for (const char* t : {"4410", "250,75", "701"})
        EXPECT_TRUE(textos["ppVoucher"].contains(t)) << t << " in " << textos["ppVoucher"].toStdString();
    EXPECT_TRUE(textos["ppRelatorio"].contains("651"));
    EXPECT_TRUE(textos["ppRelatorio"].contains("AAA1B22"));
    // The bars make this look for 650 as a text of its own, so the same digits inside a longer
    // text do not make the test fail.
    EXPECT_FALSE(textos["ppRelatorio"].contains("|650|"));
    EXPECT_TRUE(textos["ValePallet"].contains("PBR"));
}

// A note in typing, opened by itself instead of through a load, must be refused with the same
// message as the pack. Note 9001 comes from the base fixture and is the 501 named in the message.
TEST_F(DocumentosPack, CertificatesOnlyForAuthorisedNotes)
{
    configura(QString());
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 9001");
    session_->commit();
    int certificados = 0;
    abreCom([&](TF_eDoc& e) {
        // The hook is replaced before the manager opens, so a certificate that did get through
        // would be counted instead of opened.
        e.AbreCertificado = [&](db::TQuery&) { ++certificados; };
        e.gerenciarNFe(9001);
    }, [&](TF_eDoc& e) {
        user.expectMessage("Não é permitido a impressão dos Documentos da(s) nota(s) 501 pois somente é permitido a "
                           "impressão de Documentos de notas fiscais Autorizadas ou Emitidas em Contingência! ");
        e.BtnCertificados->Click();
    });
    EXPECT_EQ(certificados, 0);
}

// The remittance kind of the boleto titles' account decides the road: the registration service
// ("PM", "PA") takes the whole pack, an unknown kind gets nothing (the "SM" pack: DecisionTable).
TEST_F(DocumentosPack, TheRegistrationServiceTakesThePackOfItsCompany)
{
    configura(QString());
    exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (2, 'Boleto', 'BO')");
    // Just one of the three notes is billed by boleto; the others keep kind 1. With PA or PM the
    // account of this single title still decides for the whole pack.
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET ID_ESPECIE_COBRANCA = 2 WHERE SEQUENCIAL_NOTA_SAIDA = 9102");
    exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, NOME) VALUES (30, 1, 'Cobrança')");
    // The title links the note to account 30, whose remittance kind is what the loop changes.
    exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, ID_ESPECIE_COBRANCA, "
         "SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_NOTA_SAIDA, NUMERO_TITULO, VALOR) VALUES (4102, 1, 2, 30, 9102, '702-1', 300)");
    exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
         "VALUES (4102, 9102)");
    struct Caso {
        const char* tipo;
        bool registra;
    };
    // XX is the counter-check: neither the service's progress line nor a report of the pack may
    // appear, so an unknown kind does not fall back to ordinary printing.
    for (const Caso& c : {Caso{"PA", true}, Caso{"PM", true}, Caso{"XX", false}}) {
        SCOPED_TRACE(c.tipo);
        exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET TIPO_REMESSA = :1 WHERE SEQUENCIAL_CONTA_CORRENTE = 30",
             {QString::fromUtf8(c.tipo)});
        session_->commit();
        previsoes.clear();
        // The handler is set although no preview is expected: one that did open would be recorded
        // and fail the comparison below.
        gravaPrevisoes();
        QString log;
        abreRomaneio([&](TF_eDoc& e) {
            gui::click(*e.btnDocumentos);
            // The progress text is copied while the window is open, because the control belongs to
            // it.
            log = e.RichProgresso->Lines()->Text();
        });
        EXPECT_EQ(log.contains(QStringLiteral("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...")), c.registra)
            << log.toStdString();
        // Nothing of the pack's own: no duplicates, voucher, receipts or pallets.
        EXPECT_EQ(previsoes, QStringList());
        EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE IN (7, 8, 9)"), (QList<QVariantList>{{0}}));
        // Every key list is emptied before the next round, since abreRomaneio inserts load 77
        // again. The check of lists 7 to 9 must come before this, or it would prove nothing.
        exec("DELETE FROM NORIX.CLAUSULA_IN");
        session_->commit();
    }
}

// The term of commitment: the company's model printed once per load of the ticked invoices, the
// loads handed to it one a line.
TEST_F(DocumentosPack, TheTermOfCommitmentPrintsOnePerLoadOfTheTickedInvoices)
{
    configura(QString());
    // Load 78 has a plate and load 77 none, so the two printed terms also cover both sides of the
    // NVL in the model's query.
    exec("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, PLACA_VEICULO) VALUES (78, 'QWE4R56')");
    notaDoRomaneio(9104, 704, 'A', 78);
    // Together with the 77 that abreRomaneio adds, the manager opens on two loads at once: three
    // notes from the first and one from the second.
    exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (14, 78)");
    // The model sits in folder 10 of group 1, and the third insert makes the test's user a member
    // of that group.
    exec("INSERT INTO NORIX.GRUPO_DOCUMENTO (ID_GRUPO_DOCUMENTO, DESCRICAO) VALUES (1, 'Faturamento')");
    exec("INSERT INTO NORIX.GRUPO_DOCUMENTO_PASTA (ID_GRUPO_DOCUMENTO_PASTA, ID_GRUPO_DOCUMENTO) VALUES (10, 1)");
    exec("INSERT INTO NORIX.GRUPO_DOCUMENTO_USUARIO (ID_GRUPO_DOCUMENTO, USUARIO) VALUES (1, 'NORIX_DEMO')");
    // The model is a flat OpenDocument text. The field names stand between double angle brackets,
    // which must be escaped in the XML, and they match the column names of the query stored below.
    exec(R"(INSERT INTO NORIX.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, NOME_ARQUIVO, TIPO, ID_GRUPO_DOCUMENTO_PASTA, MODELO)
        VALUES (40, 'Termo', 'termo.fodt', 'W', 10, :1))",
         {QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text><text:p>Romaneio &lt;&lt;ROMANEIO&gt;&gt;: &lt;&lt;NOTAS&gt;&gt; nota(s), placa &lt;&lt;PLACA&gt;&gt;.</text:p></office:text></office:body></office:document>
)")});
    // Yields one row per load, in ascending order, which decides both the number of terms and
    // their sequence. The load number is turned into text because key list 21 is read from its
    // character column.
    exec(R"(INSERT INTO NORIX.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, COMANDO_SQL, PESQUISA)
        VALUES (41, 40, 'ROMANEIOS', :1, 0))",
         {QStringLiteral(R"(SELECT R.SEQUENCIAL_ROMANEIO ROMANEIO, NVL(R.PLACA_VEICULO, '-') PLACA,
       (SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) NOTAS
  FROM NORIX_VEN.ROMANEIO R
 WHERE TO_CHAR(R.SEQUENCIAL_ROMANEIO) IN (SELECT CARACTER FROM NORIX.CLAUSULA_IN WHERE CHAVE = 21)
 ORDER BY 1)")});
    // The parameter's ORDEM, 21, is the same number as the key list that the query reads; changing
    // one without the other would leave the query without its loads.
    exec("INSERT INTO NORIX.MODELO_DOCUMENTO_PARAMETRO (ID_MODELO_DOCUMENTO_PARAMETRO, ID_MODELO_DOCUMENTO, NOME, LABEL, "
         "TIPO, TAMANHO, ORDEM) VALUES (42, 40, 'SEQUENCIAL_ROMANEIO', 'Romaneios', 'Lista de Valores', 120, 21)");
    session_->commit();
    modelostest::OfficeFalso office;
    // Returns the visible text of a printed document: the character data of the XML, with runs of
    // blanks and line breaks reduced to one space. A file that cannot be opened fails the test and
    // gives an empty text.
    const auto texto = [](const QString& caminho) {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        QXmlStreamReader r(f.readAll());
        QString t;
        while (!r.atEnd())
            if (r.readNext() == QXmlStreamReader::Characters)
                t += r.text();
        return t.simplified();
    };
    abreRomaneio([&](TF_eDoc& e) {
        // Without the company's model the user is told where to set it, and nothing prints.
        user.expectMessage(QStringLiteral("É necessário parametrizar o documento referente ao Termo de Compromisso nos "
                                          "Parâmetros Comerciais aba Faturamento. Verifique!"));
        gui::click(*e.btnTermoCompromisso);
        // Settles the refusal before the second part, so that its message cannot be confused with
        // those of the successful run.
        user.verify();
        exec("UPDATE NORIX_VEN.PARAMETROS SET ID_DOCUMENTO_TERMO_COMPROMISSO = 40 WHERE CODIGO_EMPRESA = 1");
        session_->commit();
        // The parameters are changed behind the open window. Closing the dataset makes the next
        // click read the row again and find model 40.
        e.Q_ParametrosVenda->Close();
        // The printer is asked for once, and then two documents go to it, one per load.
        user.expectPrinter().answer(QStringLiteral("Expedição"));
        user.expectPrintDocumentContaining(QStringLiteral("termo"));
        user.expectPrintDocumentContaining(QStringLiteral("termo"));
        user.expectMessage(QStringLiteral("Processo Concluído!")).withCaption(QStringLiteral(".:: Aviso ::."));
        gui::click(*e.btnTermoCompromisso);
    });
    // The terms must go straight to the printer, with none opened for the user.
    EXPECT_EQ(modelostest::entregues(user, ui::TInteractionKind::OpenDocument), QStringList());
    QStringList termos;
    for (const QString& impresso : modelostest::entregues(user, ui::TInteractionKind::PrintDocument))
        termos << texto(impresso);
    // Load 77 counts 9101, 9102 and 9103 and shows a dash for its missing plate; load 78 counts
    // 9104 alone.
    EXPECT_EQ(termos, (QStringList{"Romaneio 77: 3 nota(s), placa -.", "Romaneio 78: 1 nota(s), placa QWE4R56."}));
}

// ---- delivery receipts and the stub list ------------------------------------------------------

class Comprovantes : public DocumentosPack {
protected:
    // Adds what the receipts print on top of the load. Fourteen items are one more than a page
    // takes, so 9101 needs a second page while 9102 fits on one.
    void SetUp() override
    {
        DocumentosPack::SetUp();
        // Fourteen items on the first note, one on the second.
        for (int i = 1; i <= 14; ++i)
            exec("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, "
                 "UNIDADE, QUANTIDADE, VALOR_UNITARIO, VALOR_ICMS_ST) VALUES (:1, 9101, :2, :3, :4, 'UN', 2, 10.5, 0.25)",
                 {910100 + i, i, QString("P-%1").arg(i), QString("Item %1").arg(i)});
        exec("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, "
             "UNIDADE, QUANTIDADE, VALOR_UNITARIO) VALUES (910201, 9102, 1, 'P-1', 'Item 1', 'KG', 12.5, 4)");
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET CNPJ_CPF_DEST = '11222333000181' WHERE ID_NOTA_FISCAL IN (9101, 9102)");
        // The company prints the payment-on-delivery receipt.
        exec("UPDATE NORIX_VEN.PARAMETROS SET IMPRIME_RECIBO_PGTO_ENTREGA = 1 WHERE CODIGO_EMPRESA = 1");
        exec("INSERT INTO NORIX_FIN.REGIAO_VENDA (SEQUENCIAL_REGIAO_VENDA, NOME) VALUES (4, 'Norte do Paraná')");
        // The subselect finds the order of the first note, so the loading sequence and region are
        // expected in the header of 9101's receipt.
        exec("UPDATE NORIX_VEN.PEDIDO SET ORDEM_CARREGAMENTO = 3, SEQUENCIAL_REGIAO_VENDA = 4 "
             "WHERE SEQUENCIAL_PEDIDO = (SELECT SEQUENCIAL_PEDIDO FROM NORIX_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = 9101)");
        session_->commit();
    }

    // The texts of each page a report showed, by report.
    QMap<QString, QList<QStringList>> paginas;
    QList<double> fechos;   // where each receipt page's closing band begins
    // Sets the answers to two windows in a row: the options dialog, where the flags pick preview
    // or print and which papers are wanted, and the previews that follow. Pages and band positions
    // are appended, so a test that prints more than once must clear paginas first.
    void gravaPaginas(bool visualiza, bool entrega, bool canhotos)
    {
        // The flags are captured by value because the dialog opens long after this method has
        // returned.
        user.onModal("TF_eDoc_Impressao_Comprovantes", [=](ui::TForm& f) {
            auto& d = static_cast<TF_eDoc_Impressao_Comprovantes&>(f);
            d.cbxComprovanteEntrega->SetChecked(entrega);
            d.cbxRelacaoCanhotos->SetChecked(canhotos);
            gui::click(*(visualiza ? d.B_Visualiza : d.B_Imprime));
            // The handler gives no result of its own; the button clicked just above is what moves
            // the dialog on.
            return ui::mrNone;
        });
        user.onModal("TF_Preview", [this](ui::TForm& f) {
            rpt::TReport* r = static_cast<TF_Preview&>(f).ppViewer1->Report();
            for (const rpt::TPreparedPage& p : r->Pages()) {
                paginas[r->Name()] << p.Texts();
                // A page ends either with the continuation label or with the totals. The two sit 4
                // and 6 units below the top of their band, so subtracting those offsets gives
                // positions that can be compared.
                if (const rpt::TPageItem* continua = p.Find("ppLabelContinua"))
                    fechos << continua->rect.top() - 4;
                else if (const rpt::TPageItem* itens = p.Find("ppDBTotalItens"))
                    fechos << itens->rect.top() - 6;
            }
            gui::savePicture(f, picturePath("pack_" + r->Name() + ".png"));
            return ui::mrCancel;
        });
    }
};

TEST_F(Comprovantes, ThirteenLinesAPageTotalsOnTheLast)
{
    gravaPaginas(true, true, true);
    abreRomaneio([&](TF_eDoc& e) {
        // abreRomaneio has ticked the whole load. The selection is cleared and two notes are
        // ticked again through the dataset, each needing its own Post before the cursor moves on.
        gui::click(*e.b_DesmarcarTodos);
        for (int id : {9101, 9102}) {
            ASSERT_TRUE(e.Q_Romaneio->Locate("ID_NOTA_FISCAL", id));
            e.Q_Romaneio->Edit();
            e.Q_Romaneio->FieldByName("SEL")->SetValue(1);
            e.Q_Romaneio->Post();
        }
        gui::click(*e.btnComprovante);
    });
    const QList<QStringList> recibos = paginas.value("ppComprovante");
    // Three pages in all: 9101 takes two, with 13 items and then 1, and 9102 takes one. Page
    // numbers start again with each note, so the third page reads 1/1.
    ASSERT_EQ(recibos.size(), 3);
    // A page of thirteen items and one of a single item close at the same height.
    ASSERT_EQ(fechos.size(), 3);
    EXPECT_DOUBLE_EQ(fechos[0], fechos[2]);
    // Compares whole texts, not parts of them. The later check that "Item 1" is absent from a page
    // showing "Item 14" depends on this.
    const auto tem = [](const QStringList& pagina, const QString& texto) { return pagina.contains(texto); };
    EXPECT_TRUE(tem(recibos[0], "Pag. 1/2"));
    EXPECT_TRUE(tem(recibos[0], "1a. Via"));
    EXPECT_TRUE(tem(recibos[0], "Item 13"));
    EXPECT_FALSE(tem(recibos[0], "Item 14"));
    // The payment receipt closes the note, so it must not appear on a page that is continued.
    EXPECT_FALSE(tem(recibos[0], "RECIBO"));
    EXPECT_TRUE(tem(recibos[1], "Pag. 2/2"));
    EXPECT_TRUE(tem(recibos[1], "2a. Via"));
    EXPECT_TRUE(tem(recibos[1], "Item 14"));
    EXPECT_FALSE(tem(recibos[1], "Item 1"));
    // 14 × (2 × 10,50 + 0,25)
    EXPECT_TRUE(tem(recibos[1], "297,50")) << recibos[1].join('|').toStdString();
    EXPECT_TRUE(tem(recibos[1], "Recebemos de Metalúrgica Santa Rita Ltda (11222333000181) a importância de R$ 297,50"))
        << recibos[1].join('|').toStdString();
    // The header names the order's loading sequence and its sales region.
    for (const char* t : {"Ordem Embarque/Entrega:", "3", "Região:", "Norte do Paraná"})
        EXPECT_TRUE(tem(recibos[0], t)) << t << "\n" << recibos[0].join('|').toStdString();
    EXPECT_TRUE(tem(recibos[2], "Pag. 1/1"));
    EXPECT_TRUE(tem(recibos[2], "50,00")) << recibos[2].join('|').toStdString();   // 12,5 kg × 4,00
    const QList<QStringList> canhotos = paginas.value("ppCanhotos");
    ASSERT_EQ(canhotos.size(), 1);
    for (const char* t : {"No. 701", "No. 702", "SÉRIE : 1"})
        EXPECT_TRUE(tem(canhotos[0], t)) << t;
    EXPECT_FALSE(tem(canhotos[0], "No. 703"));
    // The key list used for the receipts must be empty again once both reports have been shown.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 13"), (QList<QVariantList>{{0}}));
}

// A note with traceability ends on a page of its slaughters instead of the payment receipt; a
// company that prints no payment receipt gets none.
TEST_F(Comprovantes, TraceabilityPageOrPaymentReceipt)
{
    // The weight and unit value are chosen so that the product needs rounding: 12.5 × 18.333 =
    // 229.1625, expected on the page as 229,16.
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL_RASTREABILIDADE (ID_NOTA_FISCAL_RASTREABILIDADE, ID_NOTA_FISCAL, ESPECIE_ABATE, "
         "SEQUENCIA_ABATE, DATA_ABATE, QUANTIDADE, CODIGO_PRODUTO, DESCRICAO, PESO, VALOR_UNITARIO) "
         "VALUES (1, 9102, 'Bovino', 31, DATE '2026-12-10', 4, 'P-1', 'Carcaça bovina', 12.5, 18.333)");
    session_->commit();
    // Prints the receipts of the given notes in a fresh window and returns their pages. Clearing
    // paginas first keeps the pages of an earlier call out of the result, and the stub list stays
    // unticked.
    const auto recibos = [&](const QList<int>& notas) {
        paginas.clear();
        gravaPaginas(true, true, false);
        abreRomaneio([&](TF_eDoc& e) {
            gui::click(*e.b_DesmarcarTodos);
            for (int id : notas) {
                ASSERT_TRUE(e.Q_Romaneio->Locate("ID_NOTA_FISCAL", id));
                e.Q_Romaneio->Edit();
                e.Q_Romaneio->FieldByName("SEL")->SetValue(1);
                e.Q_Romaneio->Post();
            }
            gui::click(*e.btnComprovante);
        });
        return paginas.value("ppComprovante");
    };
    // Counts the texts that contain the opening words of the payment receipt, unlike contains on a
    // list, which wants the whole text.
    const auto recibo = [](const QStringList& pagina) { return pagina.filter("Recebemos de").size(); };
    QList<QStringList> p = recibos({9102});
    // 9102 has a single item, so its second page exists just for the traceability.
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(recibo(p[0]), 0);
    EXPECT_TRUE(p[0].contains("Item 1"));
    for (const char* t : {"Comprovante de entrega de mercadorias", "Bovino", "4", "10/12/2026", "Carcaça bovina", "12,5",
                          "229,16", "Recebi (emos) a Mercadoria em Perfeito Estado"})
        EXPECT_TRUE(p[1].contains(QString::fromUtf8(t))) << t << " | " << p[1].join('|').toStdString();
    EXPECT_FALSE(p[1].contains("Item 1"));
    // Without traceability the receipt closes the note; without the parameter it does not.
    p = recibos({9101});
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(recibo(p[1]), 1);
    // The window is opened again by the next call. The page count and the total 297,50 must stay
    // as they were; the payment receipt alone disappears.
    exec("UPDATE NORIX_VEN.PARAMETROS SET IMPRIME_RECIBO_PGTO_ENTREGA = 0");
    session_->commit();
    p = recibos({9101});
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(recibo(p[1]), 0);
    EXPECT_FALSE(p[1].contains("RECIBO"));
    EXPECT_TRUE(p[1].contains("297,50"));
}

// A typed note in the selection: nothing is printed, and the message says so.
TEST_F(Comprovantes, ATypedNoteStopsEveryReceipt)
{
    // The three notes stay ticked, so 701 and 702 are authorised and still get no receipt because
    // of 703.
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 9103");
    session_->commit();
    abreRomaneio([&](TF_eDoc& e) {
        user.expectMessage("Nenhum comprovante foi impresso: a(s) nota(s) 703 não está(ão) Autorizada(s), "
                           "Cancelada(s) ou Denegada(s).")
            .withType(ui::mtWarning);
        gui::click(*e.btnComprovante);
        user.verify();
        // Its category issues documents without fiscal value: then it goes with the others.
        exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, GERA_DOC_SEM_VALIDADE_FISCAL) "
             "VALUES (8, 'Remessa', 1)");
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 8 WHERE SEQUENCIAL_NOTA_SAIDA = 9103");
        // The dialog's answer is set just now because the first click must be refused before the
        // options appear. Delivery receipts are left unticked, so the stub list is the one report
        // to expect.
        gravaPaginas(true, false, true);
        gui::click(*e.btnComprovante);
    });
    EXPECT_FALSE(paginas.contains("ppComprovante"));
    ASSERT_EQ(paginas.value("ppCanhotos").size(), 1);
    EXPECT_TRUE(paginas.value("ppCanhotos")[0].contains("No. 703"));
}

// ---- undo of the invoicing ----------------------------------------------------------------------

class DesfazerFaturamento : public DocumentosPack {
protected:
    // Prepares the undo down to its webhook: login, certificate authority, typed notes,
    // reclassification data and the address of the local peer. The role password is put in the
    // environment before the base SetUp, and TearDown takes both variables away again.
    void SetUp() override
    {
        qputenv("NORIX_ROLE_PASSWORD", "PAPEL42XYZ");
        DocumentosPack::SetUp();
        server::replaceUsers(*session_, true);
        database_->Params.SetText(QStringLiteral("SERVER NAME=DESFAZER\nUSER NAME=NORIX_DEMO\n"));
        // The peer answers over TLS with a test identity, so the connector has to be pointed at
        // the authority that vouches for it.
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
        // Typed notes of three orders, each with reclassifiable batches.
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL IN (9101, 9102, 9103)");
        exec("INSERT INTO NORIX_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (1, '04', 'Produto Acabado')");
        exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_TIPO_ITEM_EFD) VALUES (30, 'Corte bovino', 1)");
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES (301, 'P-301', 30)");
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES (302, 'P-302', 30)");
        exec("INSERT INTO NORIX_VEN.CONTA_CORRENTE_PRODUTO (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_PRODUTO) VALUES (5, 301)");
        for (int p : {9101, 9102, 9103}) {
            // As with the notes, one number serves as the key of the order's item, its batch and
            // the ICMS-ST control. The item asks for product 301 while its batch is of product
            // 302.
            exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
                 "SEQ_CONTA_CORRENTE_ENTRADA) VALUES (:1, :1, 301, 5)",
                 {p});
            exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PRODUTO_LOTE, "
                 "PESO, CODIGO_ALMOXARIFADO) VALUES (:1, :1, 302, 20.5, 3)",
                 {p});
            // Retained ICMS-ST units each note took from an entry.
            exec("INSERT INTO NORIX_VEN.CONTROLE_ICMSST_RETIDO (ID_CONTROLE_ICMSST_RETIDO, SEQUENCIAL_NOTA_SAIDA, "
                 "SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, UNIDADES_UTILIZADAS, UNIDADES_DISPONIVEIS) "
                 "VALUES (:1, :1, 60, 30, 10, 0)",
                 {p});
        }
        // The entry holds 100 units and each of the three notes uses 10. Once 9101 is undone 20
        // remain in use, so the next control row, that of 9102, is expected to show 100 − 20 = 80,
        // while 9103 keeps its 0.
        exec("INSERT INTO NORIX_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
             "QUANTIDADE) VALUES (1, 60, 30, 100)");
        // The address is that of the peer's /hooks/ folder; the resource's STORED_PROCEDURE text
        // is appended to it, giving the path /hooks/reclassificacao that the first test checks.
        // User and password end up in the Basic authorization header.
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
             "VALUES (4, 'QuorvaneWebhooks', :1, 'erp', 'segredo-webhook')",
             {peer_.url("/hooks/").toString()});
        exec("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
             "STORED_PROCEDURE) VALUES (40, 4, 'Reclassificacao', 'reclassificacao')");
        session_->commit();
    }
    void TearDown() override
    {
        qunsetenv("NORIX_INTEGRACAO_CA");
        qunsetenv("NORIX_ROLE_PASSWORD");
        DocumentosPack::TearDown();
    }

    // The notes still billed on load 77, in id order; a note whose invoicing was undone is missing
    // from the list.
    QList<QVariantList> notas()
    {
        return rows("SELECT SEQUENCIAL_NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_ROMANEIO = 77 "
                    "ORDER BY SEQUENCIAL_NOTA_SAIDA");
    }

    // Built with the fixture, before SetUp runs, so its address is already known when the
    // integration row is written.
    support::HttpPeer peer_{support::testTlsIdentity()};
};

// Three orders; the webhook refuses the second: the first stays undone and committed with its
// retained units given back, the second and third keep everything.
TEST_F(DesfazerFaturamento, EachOrderInATransactionOfItsOwn)
{
    int chamadas = 0;
    peer_.setHandler([&](const support::PeerRequest&) {
        // The refusal also comes with HTTP status 200, so it must be recognised from the body's
        // status field. The reason is taken from "mensagem" and shown to the user.
        return ++chamadas == 1 ? support::PeerAnswer::text(R"({"status":"OK","message":"recebido"})", 200, "application/json")
                               : support::PeerAnswer::text(R"({"status":"Erro","mensagem":"estoque bloqueado"})", 200,
                                                           "application/json");
    });
    abreRomaneio([&](TF_eDoc& e) {
        ASSERT_TRUE(e.btnDesfazer->Visible());
        user.expectMessage("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?").answer(ui::mrYes);
        // The escape here is a carriage return followed by the word "estoque"; the break is part
        // of the message.
        user.expectMessageContaining("Erro ao comunicar com o WebHooks \restoque bloqueado");
        gui::click(*e.btnDesfazer);
        user.verify();
        EXPECT_TRUE(e.btnDesfazer->Enabled());
    });
    EXPECT_EQ(notas(), (QList<QVariantList>{{9102}, {9103}}));
    // The first note's units went back to the entry: the next note's control shows them free.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_NOTA_SAIDA, UNIDADES_DISPONIVEIS FROM NORIX_VEN.CONTROLE_ICMSST_RETIDO "
                   "ORDER BY 1"),
              (QList<QVariantList>{{9102, 80}, {9103, 0}}));
    // Two requests for three orders: the run stops at the refusal, and the third order is never
    // announced.
    ASSERT_EQ(peer_.requestCount(), 2);
    const support::PeerRequest r = peer_.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/hooks/reclassificacao");
    EXPECT_EQ(r.header("Authorization"), "Basic " + QByteArray("erp:segredo-webhook").toBase64());
    // Compared as a prefix, so the order of the fields matters as well. The integration id is the
    // load's number, not that of the note or the order.
    EXPECT_TRUE(r.body.startsWith(R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":77,)"))
        << r.body.toStdString();
    // The refused call must leave its row, pending and marked for resolution, even though the undo
    // of that order was not kept.
    EXPECT_EQ(rows("SELECT IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO FROM NORIX_MAT.INTEGRACAO_LOG "
                   "ORDER BY ID_INTEGRACAO_LOG"),
              (QList<QVariantList>{{"EXCLUSÃO", "77", "Integração Concluida", 0},
                                   {"EXCLUSÃO", "77", "Integração Concluida", 0},
                                   {"EXCLUSÃO", "77", "Integração Pendente (Cliente)", 1}}));
}

// With the integration under another name the resource is not found. That is not an error: the
// undo runs to its end for the three orders, without a request, and their control rows go as well.
TEST_F(DesfazerFaturamento, WithoutTheResourceNothingIsPosted)
{
    exec("UPDATE NORIX_MAT.INTEGRACAO_API SET NOME = 'QuorvaneWebhooks Homologação'");
    session_->commit();
    abreRomaneio([&](TF_eDoc& e) {
        user.expectMessage("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?").answer(ui::mrYes);
        user.expectMessage("Processamento Concluído!");
        gui::click(*e.btnDesfazer);
    });
    EXPECT_EQ(notas(), QList<QVariantList>{});
    EXPECT_EQ(peer_.requestCount(), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_VEN.CONTROLE_ICMSST_RETIDO"), (QList<QVariantList>{{0}}));
}

// Who may undo, and which notes: the right, typing, billed, redelivery; an authorised note that
// is neither billed nor delivered again is refused.
TEST_F(DesfazerFaturamento, Refusals)
{
    // A case changes the rows and names the refusal it expects, if there is one.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QString aviso;      // empty: accepted, up to the confirmation (answered No)
    };
    // The cases that touch a note change 9102 alone, so a single note decides for the whole
    // selection. Its authorised state is refused by itself, but accepted when the note has a
    // billed order number or its order has a finished redelivery on the load.
    const std::vector<Caso> casos{
        {"sem o direito", [&] { exec("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_UPDATE) SELECT USER, 1 FROM DUAL"); },
         "Atenção! O seu usuário não tem permissão para desfazer o faturamento de documentos fiscais. Solicite a "
         "permissão de alteração ao administrador."},
        {"autorizada", [&] { exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9102"); },
         "Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"},
        {"autorizada e faturada",
         [&] {
             exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9102");
             exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO_FATURADO = 5 WHERE SEQUENCIAL_NOTA_SAIDA = 9102");
         },
         {}},
        {"autorizada de reentrega",
         [&] {
             exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9102");
             exec("INSERT INTO NORIX_VEN.PEDIDO_REENTREGA (SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, FINALIZADA) VALUES (9102, 77, 1)");
         },
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case was committed, so rights, redeliveries, situations and billed orders
        // are put back before the next one is prepared.
        exec("DELETE FROM NORIX.USUARIO_PERMISSAO");
        exec("DELETE FROM NORIX_VEN.PEDIDO_REENTREGA");
        exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL IN (9101, 9102, 9103)");
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO_FATURADO = NULL");
        c.prepara();
        session_->commit();
        abreRomaneio([&](TF_eDoc& e) {
            // Reaching the question proves that the selection was accepted. Answering No keeps the
            // notes in place, so the same check of three remaining notes holds for refused and
            // accepted cases alike.
            if (c.aviso.isEmpty())
                user.expectMessage("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?").answer(ui::mrNo);
            else
                user.expectMessage(c.aviso).withType(ui::mtWarning);
            gui::click(*e.btnDesfazer);
        });
        EXPECT_EQ(notas(), (QList<QVariantList>{{9101}, {9102}, {9103}}));
    }
    // Neither a refusal nor an unconfirmed undo may tell the webhook anything.
    EXPECT_EQ(peer_.requestCount(), 0);
}

} // namespace

// ---- from the host, on the demo database -------------------------------------------------------

#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "host/GerenciadorMDFe.h"
#include "host/PluginHost.h"
#include "platform/data/Connection.h"

#include <QTemporaryDir>

namespace {

// Takes just the GUI support and none of the rows above, because its data comes from the demo
// database that the test opens itself.
class DocumentosHost : public gui::GuiTest {};

// norix-host --loads 9603: the typed invoice's billing undone, its load's reclassification posted
// to the demo's webhooks first.
TEST_F(DocumentosHost, TheDemosLoadUndoesItsInvoicingAfterTheWebhook)
{
    // The webhooks' connector logs in by itself: with the installation's role password.
    qputenv("NORIX_ROLE_PASSWORD", "PAPEL42XYZ");
    // Declared before the session so that it is destroyed after it: the database is closed first,
    // and then the folder with its file is removed.
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    auto session = host::openDemoDatabase(opcoes.database);
    server::replaceUsers(*session, true);
    // The manager and the webhooks are held in locals so that they last until the end of the test,
    // beyond the run of the load manager.
    auto manager = host::startDemoManager(*session);
    auto webhooks = host::startDemoWebhooks(*session);
    ASSERT_TRUE(webhooks);
    QString erro;
    // An error box would otherwise block the run. Its technical text is kept and the box closed,
    // so the comparison with an empty text further down shows what went wrong.
    user.onModal("TF_Erro", [&](ui::TForm& w) {
        erro = static_cast<TF_Erro&>(w).sMensagemTecnica;
        return ui::mrOk;
    });
    // Must be set before runLoadManager, which opens this window and returns after it has closed.
    // Load 9603 is expected to bring a single note.
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        EXPECT_EQ(e.Q_Romaneio->RecordCount(), 1);
        user.expectMessage("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?").answer(ui::mrYes);
        user.expectMessage("Processamento Concluído!");
        gui::click(*e.btnDesfazer);
        user.verify();
        // Closes the manager, which lets runLoadManager come back with its exit code.
        return ui::mrCancel;
    });
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    // The error stream is written to a string so that a non-zero exit code is reported together
    // with its text.
    EXPECT_EQ(host::runLoadManager(db::embeddedConnection(*session), opcoes, {9603}, out, err), 0) << erros.toStdString();
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(support::rowsOf(*session, "SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 7650"),
              (QList<QVariantList>{{0}}));
    // The undo must reach the order too: the note is gone, while the order stays and is back in
    // situation A.
    EXPECT_EQ(support::rowsOf(*session, "SELECT SITUACAO FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 4650"),
              (QList<QVariantList>{{"A"}}));
    ASSERT_EQ(webhooks->peer().requestCount(), 1);
    const QByteArray corpo = webhooks->peer().lastRequest().body;
    // The document's name is made of ROM and the load's number, 9603, which is also the key of the
    // log row checked below.
    EXPECT_TRUE(corpo.contains(R"("documento":"ROM9603")")) << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(R"("codigo_produto_origem":"9652","codigo_almoxarifado_origem":1)")) << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(R"("quantidade":3,"peso":55.5)")) << corpo.toStdString();
    EXPECT_EQ(support::rowsOf(*session, "SELECT CHAVE, SITUACAO FROM NORIX_MAT.INTEGRACAO_LOG"),
              (QList<QVariantList>{{"9603", "Integração Concluida"}}));
    // This fixture has no TearDown of its own, so the variable is removed here, before other tests
    // run in the same process.
    qunsetenv("NORIX_ROLE_PASSWORD");
}

} // namespace
