/*
 * Builds the window that warns about the nosso-número range: a red, centred message above a fixed
 * note on how to turn the warning off. The constructor only lays it out.
 */
#include "boletos/U_MensagemNossoNumero.h"

#include "framework/Componentes.h"

TF_MensagemNossoNumero::TF_MensagemNossoNumero(core::TComponent* owner) : TF_Single_Form5(owner)
{
    SetName(QStringLiteral("F_MensagemNossoNumero"));
    SetCaption(QStringLiteral("Limite da Faixa de Nosso Número atingido ..."));
    Font()->SetColor(ui::clWindowText);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(520);
    SetClientHeight(290);
    B_Sair->SetCaption(QStringLiteral("&Ok"));
    // Created empty, since the text comes from the caller after construction. Automatic sizing is
    // off and wrapping on, so a long message breaks inside the 488 by 150 box; 488 is the client
    // width of 520 less a margin of 16 on both sides.
    lblMensagem = CriaLabel(this, this, QStringLiteral("lblMensagem"), QString(), 16, 48);
    lblMensagem->SetAutoSize(false);
    lblMensagem->SetBounds(16, 48, 488, 150);
    lblMensagem->SetWordWrap(true);
    lblMensagem->SetAlignment(ui::taCenter);
    lblMensagem->Font()->SetColor(ui::clRed);
    lblMensagem->Font()->SetStyle(ui::fsBold);
    lblObservacao = CriaLabel(this, this, QStringLiteral("lblObservacao"),
                              QStringLiteral("Observação: Caso não deseje visualizar esta mensagem até que se atualize \n"
                                             "a faixa de nosso número, desmarque a opção \"Exibir aviso de término da faixa\"\n"
                                             "no cadastro de conta corrente."),
                              16, 210);
    lblObservacao->SetAutoSize(false);
    lblObservacao->SetBounds(16, 210, 488, 60);
    lblObservacao->Font()->SetColor(ui::clWindowText);
}
