#pragma once
// Feeds one document template to the filler: an ODT or DOCX is filled and the result reads back
// as a template of the same format; anything else is refused with core::Exception, never more.
#include "edoc/templates/ModeloOffice.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void officeTemplate(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const modelos::TCampos campos{{QStringLiteral("NOME"), QStringLiteral("<<NOME>> & \"x\"")},
                                  {QStringLiteral("VALOR"), QStringLiteral("1.234,56")}};
    try {
        const auto modelo = modelos::TModeloOffice::Abre(bytes, QStringLiteral("fuzz"));
        const auto relido = modelos::TModeloOffice::Abre(modelo.Preenche(campos), QStringLiteral("fuzz"));
        if (relido.Formato() != modelo.Formato())
            __builtin_trap();
    } catch (const core::Exception&) {
    }
    // The XML filler alone, on the same bytes as a part of either format.
    for (auto formato : {modelos::TFormatoModelo::ODT, modelos::TFormatoModelo::DOCX}) {
        try {
            modelos::PreencheXml(bytes, formato, campos);
        } catch (const core::Exception&) {
        }
    }
}

} // namespace fuzz
