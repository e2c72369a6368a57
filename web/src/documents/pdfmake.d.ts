// The two files of the PDF generator this application loads on first use.

declare module 'pdfmake/build/pdfmake' {
  interface DocumentPdf {
    getBase64(): Promise<string>;
  }
  interface PdfMake {
    fonts: Record<string, Record<string, string>>;
    addVirtualFileSystem(vfs: Record<string, string>): void;
    setUrlAccessPolicy?(policy: (url: string) => boolean): void;
    createPdf(definition: object, options?: object): DocumentPdf;
  }
  const pdfMake: PdfMake;
  export default pdfMake;
}

declare module 'pdfmake/build/vfs_fonts' {
  const vfs: Record<string, string>;
  export default vfs;
}
