/* The FreeType modules the page's font needs: OpenType with CFF outlines (sfnt, cff and the PostScript
   helpers), hinted by the CFF driver's own engine, drawn anti-aliased (smooth). The other font formats
   and renderers stay out of the download. */
FT_USE_MODULE(FT_Driver_ClassRec, cff_driver_class)
FT_USE_MODULE(FT_Module_Class, psaux_module_class)
FT_USE_MODULE(FT_Module_Class, psnames_module_class)
FT_USE_MODULE(FT_Module_Class, pshinter_module_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
