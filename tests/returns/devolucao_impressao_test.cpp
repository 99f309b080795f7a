// Printing return invoices: the list's lot check before the print dialog, the dialog's configured
// print routine (looked up by name among the plug-in's own routines), the invoice-number search
// and the fixed-column text helpers the print routines use.
#include <QTemporaryDir>

#include "framework/U_PesquisaGlobal.h"
#include "returns/U_Devolucao_Nota_Entrada_Impressao.h"
#include "returns/U_Rotinas_Impressao_Devolucao.h"
#include "tests/returns/returns_fixture.h"

using namespace returnstest;

namespace {

const QString Falhou = QStringLiteral("Não foi possível executar Impressão Devolução Nota Entrada!");

// Each test starts with three return invoices. Return `id` carries invoice number 500 + id and is
// stored under the internal number 1000 + id, so return 2 is invoice 502, known to the queries as
// 1002. Company 2's invoice 503 lies inside the ranges the tests print, so a query that forgets
// the company shows up as an extra number.
class Impressao : public DevolucaoTest {
protected:
    void SetUp() override
    {
        DevolucaoTest::SetUp();
        devolucao(1, 1, "D", 5);
        devolucao(2, 1, "I", 6);
        devolucao(3, 2, "I", 7);    // another company's invoice 503
        // There is no WHERE clause, so the three invoices above all get supplier 500; invoices a
        // test adds later do not. The supplier's own material name is found through this code.
        exec("UPDATE NORIX_MAT.NOTA_SAIDA SET CODIGO_FORNECEDOR = 500");
        session().commit();
        ui::Application->CreateForm(F_PesquisaGlobal);
    }
    void TearDown() override
    {
        // The routine registry is static and outlives the test, while the registered lambdas
        // capture the test body's locals by reference. Leaving one registered would let a later
        // test call into variables that no longer exist.
        for (const QString& nome : registradas)
            RotinasImpressaoDevolucao::Remove(nome);
        DevolucaoTest::TearDown();
        // The global pointer is not tied to the fixture object, so it is cleared here; the next
        // SetUp fills it again through CreateForm.
        F_PesquisaGlobal = nullptr;
    }
    void configura(const QString& rotina)
    {
        exec("UPDATE NORIX.CONFIG_NORIX SET IMPRIME_DEVOLUCAO_NOTA_ENTRADA = :1", {rotina});
        session().commit();
    }
    void registra(const QString& nome, RotinasImpressaoDevolucao::TRotina rotina)
    {
        // The name is remembered so that TearDown can remove the routine even when the test stops
        // early on a failed assertion.
        registradas << nome;
        RotinasImpressaoDevolucao::Registra(nome, std::move(rotina));
    }
    // Opens the print dialog from the list's command and acts in it.
    void naImpressao(const std::function<void(TF_Devolucao_Nota_Entrada_Impressao&)>& acao)
    {
        // The checks in `acao` run only if the dialog really opens. Counting the openings makes
        // the test fail when the command refuses, instead of passing with nothing checked.
        int vistas = 0;
        user.onModal("TF_Devolucao_Nota_Entrada_Impressao", [&](ui::TForm& f) {
            ++vistas;
            acao(static_cast<TF_Devolucao_Nota_Entrada_Impressao&>(f));
            // The dialog is closed here with mrCancel after `acao` returns, so anything about the
            // open dialog, such as ModalResult still being mrNone, has to be checked inside
            // `acao`.
            return ui::mrCancel;
        });
        lista->ImprimeNota1->Click();
        EXPECT_EQ(vistas, 1);
    }
    // A returned item of material `material` on return `id`.
    void item(int id, int material, const char* usaLote)
    {
        // The entry row, the item row and the return all share `id`, so call this once per return,
        // with a new material code each time. The item is always 4 units at 2.5, which gives the
        // total of 10 seen in the report query.
        exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, UTILIZA_LOTE_VALIDADE) VALUES (:1, 'Parafuso', :2)",
             {material, usaLote});
        exec("INSERT INTO NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO) VALUES (:1, :1)",
             {id});
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, "
             "CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO) VALUES (:1, :1, :2, 4, 2.5)",
             {id, material});
        session().commit();
    }
    QStringList registradas;
};

TEST_F(Impressao, ALotControlledReturnWithoutItsLotsIsNotPrinted)
{
    // The lot check has to look at both the material's flag and the lots recorded for the item:
    // "S" without lots is refused, "S" with lots opens the dialog, and "N" opens it with no lots
    // at all.
    struct Caso { const char* nome; const char* usaLote; bool temLote; bool abre; };
    const Caso casos[] = {
        {"lots used, none given", "S", false, false},
        {"lots used and given", "S", true, true},
        {"no lot control", "N", false, true},
    };
    // Counting from 11 keeps the new returns clear of the ids 1 to 3 that SetUp already used.
    int id = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        devolucao(id, 1, "D", 1);
        item(id, 900 + id, c.usaLote);
        if (c.temLote) {
            // The lot row and its link to the item reuse the same id, and the lot covers the
            // item's full quantity of 4.
            exec("INSERT INTO NORIX_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, NUMERO_LOTE_FABRICA) VALUES (:1, 'L-77')", {id});
            exec("INSERT INTO NORIX_MAT.ITEM_NOTA_DEVOLUCAO_LOTE (ID_ITEM_NOTA_DEVOLUCAO_LOTE, ID_LOTE_VALIDADE, "
                 "ID_ITEM_NOTA_DEVOLUCAO, QUANTIDADE) VALUES (:1, :1, :1, 4)", {id});
            session().commit();
        }
        abreLista();
        posiciona(id);
        if (c.abre) {
            naImpressao([](TF_Devolucao_Nota_Entrada_Impressao&) {});
            // Once the modal dialog has closed, the command must leave the form's global pointer
            // null, so nothing can reach the finished dialog through it.
            EXPECT_EQ(F_Devolucao_Nota_Entrada_Impressao, nullptr);
        } else {
            // The expected message is set up before the click, and no dialog handler is registered
            // on this path because the command should stop at the warning.
            user.expectMessage("Informe o lote de validade antes de Imprimir!!").withType(ui::mtWarning);
            lista->ImprimeNota1->Click();
        }
        user.verify();
    }
}

// Without NF-e only the configured routine prints; a name that is not one of the plug-in's
// routines (whatever it looks like) ends in the message and the dialog stays open.
TEST_F(Impressao, TheConfiguredRoutineIsLookedUpAmongThePluginsOwn)
{
    QList<int> vistas;
    // Stays null unless the routine runs, so it tells both whether the routine was called and
    // which dialog it was given.
    const TF_Devolucao_Nota_Entrada_Impressao* recebida = nullptr;
    registra("ImprimeDevolucaoTeste", [&](TF_Devolucao_Nota_Entrada_Impressao& janela, rpt::TRDprint& rd) {
        recebida = &janela;
        // The routine receives the dialog's own printer object, already set to 66 lines by 80
        // columns, portrait, before the call. Routines can therefore rely on that page without
        // setting it up.
        EXPECT_EQ(&rd, janela.RDprint);
        EXPECT_EQ(rd.TamanhoQteLinhas, 66);
        EXPECT_EQ(rd.TamanhoQteColunas, 80);
        EXPECT_EQ(rd.Orientacao, rpt::poPortrait);
        EXPECT_EQ(rd.PortaComunicacao, "LPT1");
        // The routine reads the range from the dialog's edits and queries.
        db::TQuery* q = janela.Q_Relatorio;
        q->ParamByName("empresa")->SetValue(1);
        q->ParamByName("nota_inicial")->SetAsFloat(janela.CurrencyEdit1->Value());
        q->ParamByName("nota_final")->SetAsFloat(janela.CurrencyEdit2->Value());
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            vistas << q->FieldByName("NOTA_SAIDA")->AsInteger();
            EXPECT_EQ(q->FieldByName("RAZAO_SOCIAL")->AsString(), "Metalúrgica Rita");
            EXPECT_EQ(q->FieldByName("HORA_ENTRADA")->AsString().size(), 8);
        }
        q->Close();
    });
    struct Caso { const char* nome; const char* rotina; bool imprime; };
    // The last case shows that blanks around the configured name are ignored in the lookup, while
    // a value made only of blanks counts as no routine.
    const Caso casos[] = {
        {"no routine configured", "", false},
        {"blanks only", "   ", false},
        {"a name the plug-in does not have", "ImprimeDevolucaoOutra", false},
        {"a library path is no routine", "/lib/x86_64-linux-gnu/libc.so.6", false},
        {"its own routine, blanks around", "  ImprimeDevolucaoTeste ", true},
    };
    abreLista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        configura(QString::fromUtf8(c.rotina));
        // Both variables outlive the loop's passes, so they are reset here; otherwise a routine
        // called in one case would seem to have run in the next.
        vistas.clear();
        recebida = nullptr;
        naImpressao([&](TF_Devolucao_Nota_Entrada_Impressao& f) {
            EXPECT_EQ(f.utiliza_nfe, 0);
            EXPECT_FALSE(f.B_Visualiza->Visible());
            // The range 500 to 503 includes company 2's invoice 503 and a number with no invoice,
            // 500. The routine must still see just 501 and 502.
            gui::typeAndLeave(*f.CurrencyEdit1, "500");
            gui::typeAndLeave(*f.CurrencyEdit2, "503");
            if (!c.imprime)
                user.expectMessage(Falhou).withType(ui::mtError);
            gui::click(*f.B_Imprime);
            EXPECT_EQ(f.ModalResult(), ui::mrNone) << "the dialog stays open";
            EXPECT_EQ(recebida, c.imprime ? &f : nullptr);
        });
        user.verify();
        EXPECT_EQ(vistas, c.imprime ? (QList<int>{501, 502}) : QList<int>{});
    }
    // The list is not cleared between the cases, so one check at the end covers the whole loop.
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

// A company issuing NF-e hands the range to the NF-e export; in homologation the configured
// routine prints as well. (Emitter kind 3: the export walks the notes and writes no file.)
TEST_F(Impressao, NFeCompaniesExportTheRangeAndPrintOnlyInHomologation)
{
    int impressoes = 0;
    registra("ImprimeDevolucaoTeste", [&](TF_Devolucao_Nota_Entrada_Impressao&, rpt::TRDprint&) { ++impressoes; });
    configura("ImprimeDevolucaoTeste");
    struct Caso { int nfe, ambiente; bool exporta, imprime; };
    // Without NF-e the routine prints alone; with it, environment 1 exports only and environment
    // 2, homologation, exports and prints.
    const Caso casos[] = {{0, 1, false, true}, {1, 1, true, false}, {1, 2, true, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "NF-e " << c.nfe << ", ambiente " << c.ambiente);
        exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = :1, IDENTIFICACAO_AMBIENTE_NFE = :2, TIPO_EMISSOR = 3 "
             "WHERE CODIGO_EMPRESA = 1", {c.nfe, c.ambiente});
        // The rows handed to the export stay in this table, so those of the previous case are
        // deleted before the next one is counted.
        exec("DELETE NORIX.CLAUSULA_IN");
        session().commit();
        impressoes = 0;
        abreLista();
        naImpressao([&](TF_Devolucao_Nota_Entrada_Impressao& f) {
            EXPECT_EQ(f.utiliza_nfe, c.nfe);
            EXPECT_EQ(f.tipo_ambiente, c.ambiente);
            f.CurrencyEdit1->SetValue(500);
            f.CurrencyEdit2->SetValue(510);
            gui::click(*f.B_Imprime);
            EXPECT_EQ(f.ModalResult(), ui::mrNone);
        });
        // The export is handed this company's invoices of the range, in number order.
        QList<QVariantList> exportadas = support::rowsOf(session(),
            "SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO");
        // The export gets internal numbers, not invoice numbers: the range 500 to 510 becomes 1001
        // and 1002. Invoice 503 falls in the range too, but belongs to company 2.
        EXPECT_EQ(exportadas, c.exporta ? (QList<QVariantList>{{1001}, {1002}}) : QList<QVariantList>{});
        EXPECT_EQ(impressoes, c.imprime ? 1 : 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

// What a print routine reads of one invoice: material lines (with the supplier's own name of the
// material) and livestock lines, and the incoming invoices returned.
TEST_F(Impressao, TheRoutinesQueriesReadTheInvoicesLinesAndIncomingInvoices)
{
    // This must come first: it creates entry row 1, which the update below links to the incoming
    // invoice and which both livestock lines refer to.
    item(1, 901, "N");
    exec("INSERT INTO NORIX_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, DESCRICAO) "
         "VALUES (901, 500, 'Parafuso sextavado do fornecedor')");
    exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, SERIE) VALUES (70, 3210, '1')");
    exec("UPDATE NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO SET SEQUENCIAL_NOTA_ENTRADA = 70 WHERE ID_NOTA_DEVOLUCAO = 1");
    exec("INSERT INTO NORIX_PEC.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, DESCRICAO, "
         "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (2, 1, 'Novilhas', 'CB', 3, 1500, 4500)");
    exec("INSERT INTO NORIX_PEC.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, DESCRICAO, "
         "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) VALUES (3, 1, 'Sem unidade', '0', 2, 10, 20)");
    // The tax rates belong to an incoming invoice and a unit. Only 'CB' has them here, so the
    // 'Novilhas' line shows 12, 5 and 225 (5% of 4500), and the other lines show zeros.
    exec("INSERT INTO NORIX_PEC.ITEM_DESCRICAO_NOTA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_UNIDADE_MEDIDA, ALIQUOTA_ICMS, "
         "ALIQUOTA_IPI, VALOR_IPI) VALUES (70, 'CB', 12, 5, 225)");
    session().commit();
    abreLista();
    naImpressao([](TF_Devolucao_Nota_Entrada_Impressao& f) {
        f.Q_Relatorio_Item->ParamByName("nota")->SetValue(1001);
        f.Q_Relatorio_Item->Open();
        QStringList linhas;
        for (f.Q_Relatorio_Item->First(); !f.Q_Relatorio_Item->Eof(); f.Q_Relatorio_Item->Next()) {
            QStringList l;
            for (const char* c : {"DESCRICAO", "QUANTIDADE", "VALOR_UNITARIO", "VALOR_TOTAL", "ALIQUOTA_ICMS",
                                  "ALIQUOTA_IPI", "VALOR_IPI"})
                l << f.Q_Relatorio_Item->FieldByName(c)->AsString();
            linhas << l.join('|');
        }
        // The supplier's description replaces 'Parafuso'. A livestock line whose unit is '0' keeps
        // its total of 20 but reports quantity and unit value as 0. Values are read as text, hence
        // the decimal comma in 2,5.
        EXPECT_EQ(linhas, (QStringList{"Parafuso sextavado do fornecedor|4|2,5|10|0|0|0", "Novilhas|3|1500|4500|12|5|225",
                                       "Sem unidade|0|0|20|0|0|0"}));
        f.Q_Entrada->ParamByName("ID_NOTA_DEVOLUCAO")->SetValue(1);
        f.Q_Entrada->Open();
        EXPECT_EQ(f.Q_Entrada->RecordCount(), 1);
        EXPECT_EQ(f.Q_Entrada->FieldByName("NOTA_ENTRADA")->AsInteger(), 3210);
        f.Q_Parametros->ParamByName("CODIGO_EMPRESA")->SetValue(1);
        f.Q_Parametros->Open();
        EXPECT_EQ(f.Q_Parametros->FieldByName("SERIE_DEVOLUCAO_ENTRADA")->AsString(), "1");
    });
}

// F3 in either number edit searches this company's return invoices for that edit only.
TEST_F(Impressao, F3SearchesTheCompanysReturnInvoicesForThatEdit)
{
    abreLista();
    naImpressao([&](TF_Devolucao_Nota_Entrada_Impressao& f) {
        struct Caso { ui::TCurrencyEdit* edit; ui::TCurrencyEdit* outro; bool confirma; double esperado; };
        // 7 and 8 match no invoice, so a search that writes to the wrong edit is noticed. The
        // cases build on each other: the cancelled one expects the 502 that the first case left in
        // the same edit.
        f.CurrencyEdit1->SetValue(7);
        f.CurrencyEdit2->SetValue(8);
        const Caso casos[] = {{f.CurrencyEdit1, f.CurrencyEdit2, true, 502}, {f.CurrencyEdit2, f.CurrencyEdit1, true, 502},
                              {f.CurrencyEdit1, f.CurrencyEdit2, false, 502}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.edit->Name().toStdString() + (c.confirma ? " confirmed" : " cancelled"));
            const double outro = c.outro->Value();
            QStringList notas;
            user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
                TF_PesquisaGlobal& p = *F_PesquisaGlobal;
                // The rows are collected before any search text is typed, so they show what the
                // company filter alone lets through; typing 502 then narrows them to one.
                for (p.Query->First(); !p.Query->Eof(); p.Query->Next())
                    notas << p.Query->FieldByName("Nota Saída")->AsString();
                gui::type(*p.Word_Search, "502");
                gui::pressKey(*p.Word_Search, ui::VK_RETURN);
                EXPECT_EQ(p.Query->RecordCount(), 1);
                if (!c.confirma)
                    return ui::mrCancel;
                gui::click(*p.B_OK);
                // Returning mrNone leaves the outcome to the click on B_OK.
                return ui::mrNone;
            });
            gui::focus(*c.edit);
            gui::pressKey(*c.edit, ui::VK_F3);
            EXPECT_EQ(notas, (QStringList{"501", "502"}));   // 503 is another company's
            EXPECT_EQ(c.edit->Value(), c.esperado);
            EXPECT_EQ(c.outro->Value(), outro);
        }
    });
}

TEST(ImpressaoTexto, FixedColumnHelpers)
{
    struct Caso { QString (*funcao)(const QString&, int); const char* texto; int largura; const char* esperado; };
    // RetZero and RetRec pad on the left, with zeros and blanks, and let a text longer than the
    // width through whole. RetSpace pads on the right and cuts, so 12345678 at width 5 becomes
    // 12345. Width counts characters: "Ação" fills 4 columns although it takes 6 bytes in UTF-8.
    const Caso casos[] = {
        {&TF_Devolucao_Nota_Entrada_Impressao::RetZero, "12", 5, "00012"},
        {&TF_Devolucao_Nota_Entrada_Impressao::RetZero, "123456", 5, "123456"},
        {&TF_Devolucao_Nota_Entrada_Impressao::RetZero, "", 3, "000"},
        {&TF_Devolucao_Nota_Entrada_Impressao::RetRec, "12", 5, "   12"},
        {&TF_Devolucao_Nota_Entrada_Impressao::RetRec, "123456", 5, "123456"},
        {&TF_Devolucao_Nota_Entrada_Impressao::RetSpace, "12345678", 5, "12345"},
        {&TF_Devolucao_Nota_Entrada_Impressao::RetSpace, "12", 5, "12   "},
        {&TF_Devolucao_Nota_Entrada_Impressao::RetSpace, "Ação", 4, "Ação"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(c.funcao(QString::fromUtf8(c.texto), c.largura), QString::fromUtf8(c.esperado));
    }
}

// The export takes 200 invoices a call: a longer range goes in batches, in order.
TEST(ImpressaoNFe, RangesOfMoreThan200InvoicesGoInBatches)
{
    struct Caso { int notas; std::vector<int> contagens; };
    // An empty range still yields one batch, with a count of 0. An exact 200 stays in a single
    // batch, and 201 spills one invoice into a second.
    const Caso casos[] = {{0, {0}}, {1, {1}}, {200, {200}}, {201, {200, 1}}, {450, {200, 200, 50}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.notas);
        std::vector<int> notas;
        // Numbers start at 1000, so an invoice can never be mistaken for the 0 that marks an empty
        // slot.
        for (int i = 0; i < c.notas; ++i)
            notas.push_back(1000 + i);
        std::vector<int> contagens, enviadas;
        for (const auto& [nronf, quantos] : TF_Devolucao_Nota_Entrada_Impressao::LotesNFe(notas)) {
            contagens.push_back(quantos);
            // Batches are filled from index 1, with slot 0 left at zero. Slots after the count
            // must be zero as well: in the last batch of 450, slots 1 to 50 are used and nothing
            // from the previous 200 may remain.
            EXPECT_EQ(nronf[0], 0);
            for (int i = 1; i <= quantos; ++i)
                enviadas.push_back(nronf[std::size_t(i)]);
            for (std::size_t i = std::size_t(quantos) + 1; i < nronf.size(); ++i)
                EXPECT_EQ(nronf[i], 0);
        }
        EXPECT_EQ(contagens, c.contagens);
        // Joining the batches must give back the input exactly, which rules out lost, repeated or
        // reordered invoices at the batch edges.
        EXPECT_EQ(enviadas, notas);
    }
}

TEST_F(Impressao, SkippingLinesWritesEmptyLinesToTheRoutinesFile)
{
    QTemporaryDir pasta;
    core::Owned<TF_Devolucao_Nota_Entrada_Impressao> f(core::Create<TF_Devolucao_Nota_Entrada_Impressao>(nullptr));
    f->F.setFileName(pasta.filePath("nota.txt"));
    ASSERT_TRUE(f->F.open(QIODevice::WriteOnly));
    f->F.write("NOTA 501");
    // `num` is the number of line ends written, not of blank lines: the first one ends the "NOTA
    // 501" line, so 3 leaves two empty lines after it.
    f->num = 3;
    f->pula_linha(nullptr);
    f->F.close();
    // The file is closed and opened again without text mode, so the buffered output is on disk and
    // each CR LF pair is compared byte for byte.
    ASSERT_TRUE(f->F.open(QIODevice::ReadOnly));
    EXPECT_EQ(f->F.readAll(), QByteArray("NOTA 501\r\n\r\n\r\n"));
}

} // namespace
