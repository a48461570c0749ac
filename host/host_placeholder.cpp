namespace psdrv_host_placeholder {}
