/*
 * Asks for a destination bank and copies one barcode type with its layout rows to it. The caller
 * sets idTipoCodBarOrigem and the source labels before showing the dialog. Typing or searching a
 * bank only displays its name; the decision falls in B_OKClick, which looks the code up again and
 * then runs the copy as a single PL/SQL block inside a transaction. New keys come from the
 * database sequences, so the source rows are read and never changed.
 */
#include "payables/banks/U_Copia_Config_Boleto.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/RxControls.h"

TF_Copia_Config_Boleto::TF_Copia_Config_Boleto(core::TComponent* owner) : TFilter(owner)
{
    SetName(QStringLiteral("F_Copia_Config_Boleto"));
    SetCaption(QStringLiteral("Copiar Configuração do Boleto de um Banco para Outro"));
    SetClientWidth(470);
    SetClientHeight(190);

    CriaLabel(this, this, QStringLiteral("Label1"), QStringLiteral("Banco Origem"), 8, 44);
    L_BancoOrigem = CriaLabel(this, this, QStringLiteral("L_BancoOrigem"), {}, 100, 44);
    CriaLabel(this, this, QStringLiteral("Label2"), QStringLiteral("Tipo CodBar"), 8, 70);
    L_TipoCodBarOrigem = CriaLabel(this, this, QStringLiteral("L_TipoCodBarOrigem"), {}, 100, 70);
    CriaLabel(this, this, QStringLiteral("Label3"), QStringLiteral("Banco Destino"), 8, 100);
    edtBanco = CriaComponente<ui::TCurrencyEdit>(this, this, QStringLiteral("edtBanco"));
    edtBanco->SetBounds(8, 118, 80, 21);
    edtBanco->SetDisplayFormat(QStringLiteral("0"));
    // Bank codes are whole numbers, so the edit takes no decimals.
    edtBanco->SetDecimalPlaces(0);
    edtBanco->OnExit = ui::Method(this, &TF_Copia_Config_Boleto::edtBancoExit);
    // b_banco is read through the dialog when F3 is pressed, which is why the button can be
    // created after this handler.
    edtBanco->OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState) {
        if (key == ui::VK_F3)
            b_banco->Click();
    };
    b_banco = CriaBotaoPesquisa(this, this, QStringLiteral("b_banco"), 90, 118);
    b_banco->OnClick = ui::Method(this, &TF_Copia_Config_Boleto::b_bancoClick);
    L_NomeBancoDestino = CriaLabel(this, this, QStringLiteral("L_NomeBancoDestino"), {}, 118, 122);

    // The type and every row of its layout, copied to the destination bank; the copy is not the
    // destination's default.
    Q_ExecCopia = CriaQuery(this, QStringLiteral("Q_ExecCopia"), QStringLiteral(
        R"(DECLARE /*PRG#3564*/
  V_ID_TIPO_CODBAR NUMBER;
BEGIN
  FOR R IN (SELECT T.DESCRICAO FROM NORIX_FIN.TIPO_CODBAR T WHERE T.ID_TIPO_CODBAR = :id_tipo_codbar_origem) LOOP
    SELECT NORIX_FIN.SQ_TIPO_CODBAR.NEXTVAL INTO V_ID_TIPO_CODBAR FROM DUAL;
    INSERT INTO NORIX_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO)
    VALUES (V_ID_TIPO_CODBAR, :Codigo_Banco_Destino, R.DESCRICAO);
    FOR C IN (SELECT ORDEM, DESCRICAO, NOME_CAMPO, POSICAO, TAMANHO, TIPO
                FROM NORIX_FIN.CONFIG_BOLETO
               WHERE ID_TIPO_CODBAR = :id_tipo_codbar_origem
               ORDER BY SEQUENCIAL_CONFIG_BOLETO) LOOP
      INSERT INTO NORIX_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, ORDEM, DESCRICAO,
                                           NOME_CAMPO, POSICAO, TAMANHO, TIPO)
      VALUES (NORIX_FIN.SQ_CONFIG_BOLETO.NEXTVAL, V_ID_TIPO_CODBAR, :Codigo_Banco_Destino, C.ORDEM, C.DESCRICAO,
              C.NOME_CAMPO, C.POSICAO, C.TAMANHO, C.TIPO);
    END LOOP;
  END LOOP;
END;)"));
}

// Shows the name of the typed bank as feedback only. Zero, which is also an empty edit, clears the
// label without a query. An unknown code yields no value, whose text is empty, so the label goes
// blank without a message; B_OKClick is where such a code is refused.
void TF_Copia_Config_Boleto::edtBancoExit(core::TObject* Sender)
{
    const double codigo = edtBanco->Value();
    if (codigo == 0) {
        L_NomeBancoDestino->SetCaption({});
        return;
    }
    L_NomeBancoDestino->SetCaption(U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("NOME"),
                                                            QStringLiteral("CODIGO_BANCO"), {}, codigo)
                                       .toString());
}

// Takes a bank from the search. The exit handler is called directly because setting the value in
// code does not move the focus, and the name label would otherwise keep the previous bank.
void TF_Copia_Config_Boleto::b_bancoClick(core::TObject* Sender)
{
    const QVariant banco = PesquisaGlobal(QStringLiteral(
        R"(SELECT /*PRG#3564*/ NOME "Nome", CODIGO_BANCO "Código"
  FROM NORIX_FIN.BANCO
 WHERE UPPER(NOME) LIKE :WordSearch
 ORDER BY NOME)"), 2, true);
    if (banco.isNull() || !banco.isValid())
        return;
    edtBanco->SetValue(banco.toDouble());
    edtBancoExit(edtBanco);
}

void TF_Copia_Config_Boleto::B_OKClick(core::TObject* Sender)
{
    // Reads the code back from the bank table, so the copy does not depend on the name label or on
    // the exit handler having run. A code without a row gives a null result, and the dialog stays
    // open for another try.
    const QVariant destino = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("CODIGO_BANCO"),
                                                      QStringLiteral("CODIGO_BANCO"), {}, edtBanco->Value());
    if (destino.isNull() || !destino.isValid()) {
        ui::Application->MessageBox(QStringLiteral("Banco Destino informado (") + edtBanco->Text()
                                        + QStringLiteral(") não encontrado !\rInforme um Banco válido!"),
                                    QStringLiteral(".:: Advertência ::."), ui::MB_OK | ui::MB_ICONWARNING);
        if (edtBanco->CanFocus())
            edtBanco->SetFocus();
        return;
    }
    try {
        // Opened on the query's own database so that the block runs inside it, and declared within
        // the try so that it is destroyed before the handler below shows its message.
        db::Transaction transacao(*Q_ExecCopia->Database());
        Q_ExecCopia->ParamByName(QStringLiteral("id_tipo_codbar_origem"))->SetAsFloat(idTipoCodBarOrigem);
        Q_ExecCopia->ParamByName(QStringLiteral("Codigo_Banco_Destino"))->SetAsFloat(destino.toDouble());
        // The outer loop of the block runs once for the source type, and the inner one once per
        // layout row. A type with 4 rows thus produces 1 new type and 4 new rows, all tied
        // together by the id drawn at the start.
        Q_ExecCopia->ExecSQL();
        transacao.Commit();
        // Set only after the commit, so mrOk from this line means the copy is stored.
        SetModalResult(ui::mrOk);
    } catch (const std::exception& e) {
        // The transaction has rolled back as its scope was left: nothing of the copy stays.
        const auto* nosso = dynamic_cast<const core::Exception*>(&e);
        // The project's own exceptions carry a QString message; for other standard exceptions the
        // text of what() is read as UTF-8.
        ui::Application->MessageBox(QStringLiteral("Problemas ao Copiar Tipo. Processo Cancelado!\r\r")
                                        + (nosso ? nosso->message() : QString::fromUtf8(e.what())),
                                    QStringLiteral(".:: Advertência ::."), ui::MB_OK | ui::MB_ICONWARNING);
    }
    TFilter::B_OKClick(Sender);
}
