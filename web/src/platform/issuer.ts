// The application's publisher as it signs certificates, the diploma and the
// about screen: fixed texts and pictures of the maker, never the farm's own
// identity. The pictures live in public/medias/logos and were drawn for this
// application; the PNGs are opaque RGB on white (every place shows them on
// white), because an alpha channel makes the PDF generator split every pixel
// again for each certificate.

export const EDITEUR = {
  nom: 'VELDRA',
  whatsappAssistance: '+242 06 500 12 34',
  portail: 'https://www.veldra.cg',
  devise: 'Gestion hors ligne pour les exploitations agricoles',
  signataireTitre: 'Le Directeur Général',
  signataireNom: 'Armand MBEMBA',
  logo: 'medias/logos/logo-veldra.png',
  signature: 'medias/logos/signature-veldra.png',
  cachet: 'medias/logos/cachet-veldra.png',
} as const;
