#pragma once
// A new stand-alone invoice on the host's demo database, as a user makes one: the list shown as
// its own window, "Novo", the category and customer chosen in their searches, lines typed in the
// item editor; every step is read back from the database.
#include "boletos/U_EdocImpressaoBoleto.h"
#include "edoc/U_eDoc.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "invoices/print/U_Nota_Faturada_Detalhe_Impressao.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Tributacao.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "tests/invoices/nota_avulsa_fixture.h"
#include "tests/support/Pdf.h"
#include "tests/support/net/ManagerPeer.h"

namespace notatest {

// A line as the user types it in the item editor; empty texts are left as the editor proposes.
struct LinhaDigitada {
    const char* produto;
    const char* quantidade = "";
    const char* peso = "";
    const char* preco = "";
    const char* desconto = "";   // a value discount
    const char* cfop = "";
    const char* ipi = "";        // the IPI situation
    const char* pis = "01";      // the PIS/COFINS situation
};

class NotaNovaDemoTest : public NotaAvulsaTest {
protected:
    void preenche() override { host::loadDemoRows(session()); }

    // Clicks "Novo" of the shown list; `age` acts as the user in the detail window and leaves it.
    // The new invoice's key.
    QVariant novaNota(const std::function<void(TF_Nota_Avulsa_Detalhe&)>& age)
    {
        auto& l = lista ? *lista : listaAberta();
        QVariant chave;
        user.onModal("TF_Nota_Avulsa_Detalhe", [&](ui::TForm& f) {
            auto& d = static_cast<TF_Nota_Avulsa_Detalhe&>(f);
            chave = d.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
            age(d);
            return ui::mrCancel;
        });
        gui::click(*l.B_Novo);
        EXPECT_FALSE(chave.isNull());
        return chave;
    }
    // The carrier, chosen with F3 on the transport tab.
    void transportadora(TF_Nota_Avulsa_Detalhe& d, int codigo)
    {
        d.PageControl1->ClickTab(d.TabSheetTrans);
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("Código"), codigo));
            return ui::mrOk;
        });
        gui::focus(*d.DBEdit11);
        gui::pressKey(*d.DBEdit11, ui::VK_F3);
    }
    // The item editor opened by "Adiciona"; `age` types and leaves it.
    void editaItem(TF_Nota_Avulsa_Detalhe& d, const std::function<void(TF_Nota_Avulsa_Detalhe_Item&)>& age)
    {
        user.onModal("TF_Nota_Avulsa_Detalhe_Item", [&](ui::TForm& f) {
            age(static_cast<TF_Nota_Avulsa_Detalhe_Item&>(f));
            return ui::mrCancel;
        });
        gui::click(*d.b_add_item);
    }
    // The category and the customer, each chosen with F3 in its search.
    void cabecalho(TF_Nota_Avulsa_Detalhe& d, int categoria, int cliente)
    {
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("Número"), categoria));
            return ui::mrOk;
        });
        gui::focus(*d.DBEdit17);
        gui::pressKey(*d.DBEdit17, ui::VK_F3);
        user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
            EXPECT_TRUE(F_PesquisaGlobal2->Query->Locate(QStringLiteral("Código"), cliente));
            return ui::mrOk;
        });
        gui::focus(*d.DBEdit1);
        gui::pressKey(*d.DBEdit1, ui::VK_F3);
    }
    // Types the line into the item editor as the user does, page by page.
    static void digitaLinha(TF_Nota_Avulsa_Detalhe_Item& e, const LinhaDigitada& l)
    {
        const auto digita = [](ui::TWinControl& c, const char* texto) {
            if (*texto)
                gui::typeAndLeave(c, QString::fromUtf8(texto));
        };
        digita(*e.DBEdit9, l.produto);
        digita(*e.DBEdit2, l.quantidade);
        digita(*e.DBEdit7, l.peso);
        digita(*e.DBEdit3, l.preco);
        digita(*e.txtValorDesconto, l.desconto);
        e.PageControlImpostos->ClickTab(e.Tab_ICMS);
        digita(*e.DBEdit15, l.cfop);
        e.PageControlImpostos->ClickTab(e.TabSheet1);
        digita(*e.DBEdit18, l.ipi);
        e.PageControlImpostos->ClickTab(e.TabSheet2);
        digita(*e.DBEdit43, l.pis);
    }
    // One line through the item editor's "Adiciona"; `grava` saves it (the default) or acts
    // otherwise and leaves the editor.
    void linha(TF_Nota_Avulsa_Detalhe& d, const LinhaDigitada& l,
               const std::function<void(TF_Nota_Avulsa_Detalhe_Item&)>& grava = {})
    {
        SCOPED_TRACE(l.produto);
        bool salva = false;
        user.onModal("TF_Nota_Avulsa_Detalhe_Item", [&](ui::TForm& f) {
            auto& e = static_cast<TF_Nota_Avulsa_Detalhe_Item&>(f);
            digitaLinha(e, l);
            if (grava) {
                grava(e);
                return e.ModalEnded() ? ui::mrNone : ui::mrCancel;
            }
            gui::click(*e.B_Grava);
            salva = e.ModalEnded();
            return salva ? ui::mrNone : ui::mrCancel;
        });
        gui::click(*d.b_add_item);
        if (!grava) {
            EXPECT_TRUE(salva);
        }
    }
    // The invoice the last "Novo" made (the demo's sequence starts past its rows).
    QVariant ultimaNota() { return value("SELECT MAX(SEQUENCIAL_NOTA_SAIDA) FROM NORIX_MAT.NOTA_SAIDA"); }
    QList<QVariantList> itens(const QVariant& nota)
    {
        return rows("SELECT CODIGO_PRODUTO, CODIGO_NATUREZA_OPERACAO, VALOR_TOTAL, DESCONTO_VALOR, DESPESAS_ACESSORIAS, "
                    "ROUND(IPI_VALOR, 2), ROUND(VALOR_ICMS_NFE, 2) FROM NORIX_MAT.ITEM_NOTA_SERVICO "
                    "WHERE SEQUENCIAL_NOTA_SAIDA = :1 ORDER BY SEQUENCIAL_ITEM_NOTA_SERVICO",
                    {nota});
    }
    QList<QVariantList> tributos(const QVariant& nota)
    {
        return rows("SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, ROUND(BASE_CALCULO, 2), "
                    "ROUND(IMPOSTO_DEBITADO, 2) FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1 "
                    "ORDER BY CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO",
                    {nota});
    }
    QList<QVariantList> titulos(const QVariant& nota)
    {
        return rows("SELECT T.NUMERO_TITULO, T.VALOR, T.DATA_VENCIMENTO_ORIGINAL - T.DATA_EMISSAO FROM NORIX_FIN.TITULO_RECEBER T "
                    "JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER "
                    "WHERE R.SEQUENCIAL_NOTA_SAIDA = :1 ORDER BY T.NUMERO_TITULO",
                    {nota});
    }
    void semErros() { EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString(); }
};

} // namespace notatest
